// A whole batch: every file solved on the worker pool (batch/pool.h), one line each on
// standard output in the input order, then with --check the summary.
#ifndef PEXOLIN_BATCH_BATCH_H_
#define PEXOLIN_BATCH_BATCH_H_

#include <atomic>

#include "batch/exit_status.h"
#include "batch/file_list.h"
#include "batch/options.h"

namespace pexolin::batch {

// Solves `files` as `options` say, writing to standard output and any error
// of the batch itself to standard error. Returns the exit status: 0 when
// every file ended normally (with --check: matched its answer), 1 when any
// did not, or one of the statuses above. After the lines, a hint on standard
// error when most files stopped alike. Setting `cancel` (a break's handler
// may) ends the batch after the files the workers are on, with kBreakStatus.
int runBatch(const Options& options, const FileList& files,
             const std::atomic<bool>* cancel = nullptr);

// The workers a batch runs without --jobs: one per core this process may run
// on.
int defaultJobs();

}  // namespace pexolin::batch

#endif  // PEXOLIN_BATCH_BATCH_H_
