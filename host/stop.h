// The stop a check raises. Every check of every phase ends here: the stop
// unwinds to whoever runs the phases, which decides what it means (pexolin
// prints it and ends; a companion keeps it as the run's outcome). Open files
// are neither flushed nor closed on the way.
#ifndef PEXOLIN_HOST_STOP_H_
#define PEXOLIN_HOST_STOP_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "host/check_sites.h"
#include "host/host_errors.h"

namespace pexolin {

// Length of "Runtime error NNN at SSSS:OOOO.\r\n".
inline constexpr uint32_t kStopMessageLength = 33;
// Length of a location, "SSSS:OOOO".
inline constexpr uint32_t kLocationLength = 9;

// A run-time stop: its error number (1..255) and the site that raised it.
// Thrown by raiseStop, never by anything else.
struct Stopped {
  uint8_t number;
  Site site;
  bool operator==(const Stopped&) const = default;
};

// Throws Stopped{number, site}. `number` must be 1..255.
[[noreturn]] void raiseStop(uint8_t number, Site site);

// Writes the stop message for `stop`, CR LF included, into `out`, which must
// hold kStopMessageLength bytes. Returns the number of bytes written.
uint32_t formatStopMessage(const Stopped& stop, char* out);

// Writes the location of `site`, "SSSS:OOOO" in upper-case hexadecimal, into
// `out`, which must hold kLocationLength bytes.
void formatLocation(Site site, char* out);

// The stop of the number `number` ("201", 1..255) and the location
// `location` ("0001:000C", hexadecimal digits of either case, a final "."
// allowed); nothing when either is malformed. The site need not exist.
std::optional<Stopped> parseStop(std::string_view number, std::string_view location);

// The stop of a whole message as formatStopMessage writes it, with or
// without its line end; nothing when it is not one.
std::optional<Stopped> parseStopMessage(std::string_view message);

// Stops with 201 unless lo <= value <= hi. Narrower fields are passed widened
// to 32 bits: unsigned ones with zeros, signed ones with their sign.
inline void checkRange(int32_t value, int32_t lo, int32_t hi, Site site) {
  if (value < lo || value > hi) raiseStop(kRangeError, site);
}

// Stops with 201 at `kSite` unless `value` lies in the site's range in
// kCheckSites.
template <Site kSite>
inline void check(int32_t value) {
  constexpr Range range = rangeOf(kSite);
  checkRange(value, range.lo, range.hi, kSite);
}

// Stops with `status` when a file statement left a non-zero status.
inline void checkStatus(uint8_t status, Site site) {
  if (status != 0) raiseStop(status, site);
}

}  // namespace pexolin

#endif  // PEXOLIN_HOST_STOP_H_
