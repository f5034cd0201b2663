// Maps this host's failures (errno values) onto the program's error numbers,
// which users know from the stop message. The table is documented in README.
#ifndef PEXOLIN_HOST_HOST_ERRORS_H_
#define PEXOLIN_HOST_HOST_ERRORS_H_

#include <cstdint>

namespace pexolin {

// The error number for a failed file operation that set `hostError` (an
// errno value, never 0). Always 1..255.
uint8_t errorNumberFor(int hostError);

// A write that moved fewer bytes than asked without an error of its own.
inline constexpr uint8_t kShortWrite = 101;
// A token that is not a valid number.
inline constexpr uint8_t kBadNumber = 106;
// A value outside its field, or an index outside its table.
inline constexpr uint8_t kRangeError = 201;

}  // namespace pexolin

#endif  // PEXOLIN_HOST_HOST_ERRORS_H_
