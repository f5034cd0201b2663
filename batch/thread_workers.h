// Workers for a batch on threads of one process, for hosts without fork
// (Windows). Each thread solves with a SolveSpace of its own, and each solve
// has its own file system, so nothing of a run is shared.
// Unlike worker processes, a thread that crashes ends the whole batch, and
// there is no worker to lose: WorkersEnd::WorkerLost never comes.
#ifndef PEXOLIN_BATCH_THREAD_WORKERS_H_
#define PEXOLIN_BATCH_THREAD_WORKERS_H_

#include <cstddef>
#include <functional>

#include "batch/file_record.h"
#include "batch/solve_file.h"
#include "batch/workers.h"

namespace pexolin::batch {

// Solves files 0 .. count - 1 with `solve` on min(jobs, count) threads
// (thread k takes files k, k + N, ..., with its own space) and hands every record to `sink` on
// the calling thread, in order, as soon as it is due; `sink.idle()` comes
// before each wait. Ends with StartFailed when no thread could be started,
// and with Abandoned when the sink ends the batch; every thread has ended
// when this returns.
WorkersOutcome runThreadWorkers(
    size_t count, int jobs, const std::function<FileRecord(size_t index, SolveSpace& space)>& solve,
    RecordSink& sink);

}  // namespace pexolin::batch

#endif  // PEXOLIN_BATCH_THREAD_WORKERS_H_
