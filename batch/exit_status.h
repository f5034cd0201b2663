// pexolin-batch's exit statuses, each with the words its --help, its manual
// page and README give it. Beyond 0 and 1 they are sysexits.h's numbers.
#ifndef PEXOLIN_BATCH_EXIT_STATUS_H_
#define PEXOLIN_BATCH_EXIT_STATUS_H_

namespace pexolin::batch {

inline constexpr int kGoodStatus = 0;         // every file ended normally
inline constexpr int kFailedStatus = 1;       // some file did not
inline constexpr int kUsageStatus = 64;       // a usage error, or no file to solve
inline constexpr int kListDataStatus = 65;    // a list of lines holds a NUL
inline constexpr int kNoInputStatus = 66;     // a --files-from list cannot be read
inline constexpr int kLostWorkerStatus = 70;  // a worker failed on a file
inline constexpr int kNoWorkerStatus = 71;    // no worker could be started
inline constexpr int kUnrecordedStatus = 73;  // --record could not write an answer
inline constexpr int kOutputStatus = 74;      // standard output cannot be written
// A run cancelled from outside (Python's Ctrl-C); the program itself ends
// on a break by the break, after its clean-up.
inline constexpr int kBreakStatus = 255;

struct ExitStatusText {
  int status;
  const char* when;  // completes "N when ..." (or "N ..."): plain words, no line end
};

// Every status, in increasing order, as --help lists them.
inline constexpr ExitStatusText kExitStatuses[] = {
    {kGoodStatus,
     "when every file ended normally (with --check: matched; with --record: had its answer "
     "written, whatever the answer; with --strict: and had no warning)"},
    {kFailedStatus, "when any did not"},
    {kUsageStatus, "on a usage error or when no LIST holds a path"},
    {kListDataStatus, "when a LIST of lines holds a NUL"},
    {kNoInputStatus,
     "when a LIST cannot be read, or (after the run) a directory could not be read"},
    {kLostWorkerStatus, "when a worker failed on a file"},
    {kNoWorkerStatus, "when no worker could be started"},
    {kUnrecordedStatus, "when --record could not write an answer file (after the run)"},
    {kOutputStatus, "when standard output cannot be written"},
};

}  // namespace pexolin::batch

#endif  // PEXOLIN_BATCH_EXIT_STATUS_H_
