#include "batch/thread_workers.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace pexolin::batch {
namespace {

// A thread solves at most this many files ahead of the printing, so that a
// stalled reader of the output holds a bounded number of records.
constexpr size_t kAhead = 256;

struct Shared {
  std::mutex lock;
  std::condition_variable ready;              // a record came
  std::condition_variable room;               // a record was taken, or the batch ends
  std::vector<std::deque<FileRecord>> lanes;  // one per thread, in its order
  bool stopping = false;
};

void runThread(Shared& shared, size_t lane, size_t threads, size_t count,
               const std::function<FileRecord(size_t, SolveSpace&)>& solve) {
  // Here, not in thread-local storage: mingw-w64 runs thread-local
  // destructors after that storage is gone.
  SolveSpace space;
  for (size_t index = lane; index < count; index += threads) {
    FileRecord record = solve(index, space);
    std::unique_lock<std::mutex> held(shared.lock);
    shared.room.wait(held, [&] { return shared.stopping || shared.lanes[lane].size() < kAhead; });
    if (shared.stopping) return;
    shared.lanes[lane].push_back(std::move(record));
    shared.ready.notify_all();
  }
}

}  // namespace

WorkersOutcome runThreadWorkers(
    size_t count, int jobs, const std::function<FileRecord(size_t index, SolveSpace& space)>& solve,
    RecordSink& sink) {
  WorkersOutcome outcome;
  const size_t threads = std::min(count, static_cast<size_t>(std::max(jobs, 1)));
  Shared shared;
  shared.lanes.resize(threads);
  std::vector<std::thread> running;
  try {
    for (size_t k = 0; k < threads; ++k) {
      running.emplace_back(runThread, std::ref(shared), k, threads, count, std::cref(solve));
    }
  } catch (const std::system_error& error) {
    outcome.end = WorkersEnd::StartFailed;
    outcome.error = std::string("cannot start a worker thread: ") + error.what();
  }

  if (outcome.end == WorkersEnd::Finished) {
    for (size_t index = 0; index < count; ++index) {
      std::deque<FileRecord>& lane = shared.lanes[index % threads];
      std::unique_lock<std::mutex> held(shared.lock);
      if (lane.empty()) {
        // Pass on what the sink holds before waiting, without the lock.
        held.unlock();
        if (!sink.idle()) {
          outcome.end = WorkersEnd::Abandoned;
          break;
        }
        held.lock();
        shared.ready.wait(held, [&] { return !lane.empty(); });
      }
      FileRecord record = std::move(lane.front());
      lane.pop_front();
      shared.room.notify_all();
      held.unlock();
      if (!sink.take(index, record)) {
        outcome.end = WorkersEnd::Abandoned;
        break;
      }
    }
  }
  {
    const std::lock_guard<std::mutex> held(shared.lock);
    shared.stopping = true;
  }
  shared.room.notify_all();
  // A thread ends after the file it is on; one waiting in an open (a FIFO)
  // keeps the batch until that open returns.
  for (std::thread& thread : running) thread.join();
  return outcome;
}

}  // namespace pexolin::batch
