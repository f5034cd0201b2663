// The program's single failure path. Every check ends here: a one-line
// message on standard output, then the process ends with the number as its
// exit status. Open files are neither flushed nor closed.
//
// A caller that runs the phases as a library call (frame/engine.h) asks for
// stops as values instead: RuntimeStop then throws a Stopped, which unwinds
// to that caller and leaves the process alone.
#ifndef PEXOLIN_FRAME_RUNTIME_STOP_H_
#define PEXOLIN_FRAME_RUNTIME_STOP_H_

#include <cstdint>

#include "frame/check_sites.h"
#include "frame/host_errors.h"

namespace pexolin {

// Length of "Runtime error NNN at SSSS:OOOO.\r\n".
inline constexpr uint32_t kStopMessageLength = 33;

// A run-time stop taken as a value: its error number (1..255) and its site.
struct Stopped {
  uint8_t number;
  Site site;
  bool operator==(const Stopped&) const = default;
};

// Writes the stop message for `number` at `site` into `out`, which must hold
// kStopMessageLength bytes. Returns the number of bytes written.
uint32_t formatStopMessage(uint8_t number, Site site, char* out);

// Prints the stop message and ends the process with `number` as status, or,
// while stops are taken as values, throws Stopped{number, site}. `number`
// must be 1..255. Never returns.
[[noreturn]] void RuntimeStop(uint8_t number, Site site);

// While `on`, RuntimeStop throws instead of ending the process. Off at
// start-up. One run at a time per process: the tables are global.
void setStopsAsValues(bool on);

// Stops with 201 unless lo <= value <= hi. Narrower fields are passed widened
// to 32 bits: unsigned ones with zeros, signed ones with their sign.
inline void checkRange(int32_t value, int32_t lo, int32_t hi, Site site) {
  if (value < lo || value > hi) RuntimeStop(kRangeError, site);
}

// Stops with `status` when a file statement left a non-zero status.
inline void checkStatus(uint8_t status, Site site) {
  if (status != 0) RuntimeStop(status, site);
}

}  // namespace pexolin

#endif  // PEXOLIN_FRAME_RUNTIME_STOP_H_
