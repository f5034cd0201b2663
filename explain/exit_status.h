// pexolin-explain's exit statuses, with the words its --help and its manual
// page give them. Beyond pexolin's own they are sysexits.h's numbers.
#ifndef PEXOLIN_EXPLAIN_EXIT_STATUS_H_
#define PEXOLIN_EXPLAIN_EXIT_STATUS_H_

namespace pexolin::explain_program {

inline constexpr int kUsageStatus = 64;   // a usage error
inline constexpr int kOutputStatus = 74;  // standard output cannot be written
inline constexpr int kBreakStatus = 255;  // a user break, as pexolin ends on one

struct ExitStatusText {
  int status;  // -1: pexolin's own status for the files, 0 to 255
  const char* when;
};

// Every status, as --help and the manual page list them.
inline constexpr ExitStatusText kExitStatuses[] = {
    {-1, "pexolin's highest status on the files (0 when all get an answer)"},
    {kUsageStatus, "a usage error"},
    {kOutputStatus, "standard output cannot be written"},
    {kBreakStatus, "a user break (Ctrl-C), as it ends pexolin"},
};

}  // namespace pexolin::explain_program

#endif  // PEXOLIN_EXPLAIN_EXIT_STATUS_H_
