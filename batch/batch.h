// A whole batch: every file solved on the workers, one line each on
// standard output in the input order, then with --check the summary.
#ifndef PEXOLIN_BATCH_BATCH_H_
#define PEXOLIN_BATCH_BATCH_H_

#include "batch/file_list.h"
#include "batch/options.h"

namespace pexolin::batch {

// Exit statuses beyond 0 and 1, as sysexits.h numbers them.
inline constexpr int kUsageStatus = 64;       // a usage error, or no file to solve
inline constexpr int kListDataStatus = 65;    // a list of lines holds a NUL
inline constexpr int kNoInputStatus = 66;     // a --files-from list cannot be read
inline constexpr int kLostWorkerStatus = 70;  // a worker died
inline constexpr int kNoWorkerStatus = 71;    // no pipe or worker could be made
inline constexpr int kUnrecordedStatus = 73;  // --record could not write an answer
inline constexpr int kOutputStatus = 74;      // standard output cannot be written

// Solves `files` as `options` say, writing to standard output and any error
// of the batch itself to standard error. Returns the exit status: 0 when
// every file ended normally (with --check: matched its answer), 1 when any
// did not, or one of the statuses above. After the lines, a hint on standard
// error when most files stopped alike.
int runBatch(const Options& options, const FileList& files);

// The workers a batch runs without --jobs: one per core this process may run
// on.
int defaultJobs();

}  // namespace pexolin::batch

#endif  // PEXOLIN_BATCH_BATCH_H_
