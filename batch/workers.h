// Worker processes for a batch. The core's tables are global, one set per
// process, so each worker is a process of its own with its own copy: nothing
// is shared but a pipe back to the parent.
//
// With N workers, worker k solves files k, k + N, k + 2N, ... in order and
// sends one record per file down its pipe, several records to a write; the parent takes the records
// in turn from worker 0, 1, ..., N - 1, 0, ..., which is the input order, and hands each on as soon
// as it is due.
#ifndef PEXOLIN_BATCH_WORKERS_H_
#define PEXOLIN_BATCH_WORKERS_H_

#include <cstddef>
#include <functional>
#include <string>

#include "batch/file_record.h"

namespace pexolin::batch {

// Where the parent hands the records on.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // The record of file `index`, in order from 0. Returns false to end the
  // batch early.
  virtual bool take(size_t index, const FileRecord& record) = 0;
  // The parent is about to wait for a worker: a moment to pass on what it
  // holds. Returns false to end the batch early.
  virtual bool idle() = 0;
};

enum class WorkersEnd {
  Finished,     // every record was taken
  Abandoned,    // the sink ended the batch
  StartFailed,  // a pipe or a worker could not be made
  WorkerLost,   // a worker ended before sending all its records
};

struct WorkersOutcome {
  WorkersEnd end = WorkersEnd::Finished;
  std::string error;  // what went wrong, for StartFailed and WorkerLost
  size_t index = 0;   // with WorkerLost: the file whose record never came
};

// Solves files 0 .. count - 1 with `solve`, which runs in a worker, on
// min(jobs, count) workers, but on no more than half the descriptor limit,
// and hands every record to `sink` in the parent, in order. A worker holds
// its records back for a few milliseconds at most, but sends what it holds
// before solving a file for which `mayWait`, run in the worker, is true: one
// whose solve may wait for something else (a FIFO's open), so that the
// lines before it are not held back for that long. A worker dies with its
// parent. Every worker has ended when this returns.
// The steps of a worker's send of the records it holds. A test may end a
// worker at any of them (see runWorkers' onSendStep) to see that the parent
// still gets every record once.
enum class SendStep {
  BeforeWrite,  // the records are in the outbox only
  Written,      // they are in the pipe too; the outbox still holds them
  Emptied,      // the outbox holds none, its count not yet moved past them
  Counted,      // the send is done
};

// Called in a worker at each step of a send; the program passes none.
using SendStepHook = void (*)(SendStep step);

WorkersOutcome runWorkers(size_t count, int jobs,
                          const std::function<FileRecord(size_t index)>& solve,
                          const std::function<bool(size_t index)>& mayWait, RecordSink& sink,
                          SendStepHook onSendStep = nullptr);

}  // namespace pexolin::batch

#endif  // PEXOLIN_BATCH_WORKERS_H_
