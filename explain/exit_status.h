// pexolin-explain's exit statuses, with the words its --help and its manual
// page give them. Beyond pexolin's own they are sysexits.h's numbers.
#ifndef PEXOLIN_EXPLAIN_EXIT_STATUS_H_
#define PEXOLIN_EXPLAIN_EXIT_STATUS_H_

namespace pexolin::explain_program {

inline constexpr int kUsageStatus = 64;   // a usage error
inline constexpr int kDataStatus = 65;    // standard input over 256 MiB
inline constexpr int kOutputStatus = 74;  // standard output (or input) lost

struct ExitStatusText {
  int status;  // -1: pexolin's own status for the files, 0 to 255
  const char* when;
};

// Every status, as --help and the manual page list them.
inline constexpr ExitStatusText kExitStatuses[] = {
    {-1, "pexolin's highest status on the files (0 when all get an answer)"},
    {kUsageStatus, "a usage error"},
    {kDataStatus, "standard input holds more than 256 MiB (the other files are explained)"},
    {kOutputStatus, "standard output cannot be written, or standard input read"},
};

}  // namespace pexolin::explain_program

#endif  // PEXOLIN_EXPLAIN_EXIT_STATUS_H_
