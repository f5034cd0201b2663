// Maps this host's failures (errno values) onto the program's error numbers,
// which users know from the stop message, and the words for each number the
// program gives a meaning of its own. The table is documented in README.
#ifndef PEXOLIN_HOST_HOST_ERRORS_H_
#define PEXOLIN_HOST_HOST_ERRORS_H_

#include <cstdint>

namespace pexolin {

// The error number for a failed file operation that set `hostError` (an
// errno value, never 0). Always 1..255.
uint8_t errorNumberFor(int hostError);

// A file that does not exist.
inline constexpr uint8_t kFileNotFound = 2;
// A file that may not be read or written.
inline constexpr uint8_t kAccessDenied = 5;
// A write that moved fewer bytes than asked without an error of its own.
inline constexpr uint8_t kShortWrite = 101;
// A token that is not a valid number.
inline constexpr uint8_t kBadNumber = 106;
// A device (a file system) that may not be written.
inline constexpr uint8_t kWriteProtected = 150;
// A device that is not there or not ready.
inline constexpr uint8_t kNotReady = 152;
// A failure of the device, and any host failure without a number of its own.
inline constexpr uint8_t kGeneralFailure = 162;
// A value outside its field, or an index outside its table.
inline constexpr uint8_t kRangeError = 201;

// An error number of the program's own and what it means, in plain words.
struct ErrorNumberWords {
  uint8_t number;
  const char* words;
};

// Every number the program gives a meaning of its own; any other number is
// the host's error number, passed on as it is.
inline constexpr ErrorNumberWords kErrorNumbers[] = {
    {kFileNotFound, "the file does not exist"},
    {kAccessDenied, "access denied"},
    {kShortWrite, "the disk is full, or fewer bytes were written than asked"},
    {kBadNumber, "a token that is not a valid number"},
    {kWriteProtected, "the device is write-protected (a read-only file system)"},
    {kNotReady, "the device is not ready"},
    {kGeneralFailure, "an input/output error of the device"},
    {kRangeError, "a value outside the range of its field"},
};

// The words of `number` from kErrorNumbers, or nullptr for a host's number.
constexpr const char* errorNumberWords(uint8_t number) {
  for (const ErrorNumberWords& entry : kErrorNumbers) {
    if (entry.number == number) return entry.words;
  }
  return nullptr;
}

}  // namespace pexolin

#endif  // PEXOLIN_HOST_HOST_ERRORS_H_
