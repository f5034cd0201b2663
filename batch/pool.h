// The one worker pool of pexolin-batch and of Python's solve_many: threads
// of one process, each solving with a space of its own (the core keeps no
// mutable global), whose records the calling thread hands on in the input
// order as soon as each is due.
//
// With N threads, thread k solves items k, k + N, k + 2N, ... in turn; the
// caller takes the records from thread 0, 1, ..., N - 1, 0, ..., which is
// the input order. A thread holds at most kPoolAhead records the caller has
// not taken, so that a stalled reader of the output holds bounded memory.
#ifndef PEXOLIN_BATCH_POOL_H_
#define PEXOLIN_BATCH_POOL_H_

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>
#ifndef _WIN32
#include <pthread.h>
#include <csignal>
#endif
#ifdef __linux__
#include <sched.h>
#endif

namespace pexolin::batch {

// Records a thread may hold beyond the one the caller waits for.
inline constexpr size_t kPoolAhead = 256;
// How often a thread blocked in a call is woken once the run ends early.
inline constexpr std::chrono::milliseconds kPoolPollPeriod{20};

// Where the caller hands the records on.
template <class Record>
class PoolSink {
 public:
  virtual ~PoolSink() = default;
  // The record of item `index`, in order from 0. Returns false to end the
  // run early.
  virtual bool take(size_t index, Record& record) = 0;
  // The caller is about to wait for a record: a moment to pass on what it
  // holds. Returns false to end the run early.
  virtual bool idle() = 0;
  // The caller is still waiting, a few milliseconds later (Python checks its
  // signals then). Returns false to end the run early.
  virtual bool stillWaiting() { return true; }
};

enum class PoolEnd {
  Finished,     // every record was taken
  Abandoned,    // the sink ended the run
  Cancelled,    // the cancel flag was set
  StartFailed,  // no thread could be started
  SolveFailed,  // a solve threw: the run ends at that item
};

struct PoolOutcome {
  PoolEnd end = PoolEnd::Finished;
  std::string error;   // what went wrong, for StartFailed and SolveFailed
  size_t index = 0;    // with SolveFailed: the item whose solve threw; with
                       // StartFailed: the threads that were started
  size_t threads = 0;  // the threads the run was to have
};

struct PoolControl {
  // Set by anyone (a signal handler too) to end the run: every thread ends
  // after the item it is on, so that a solve finishes its own clean-up.
  const std::atomic<bool>* cancel = nullptr;
  // On an early end, sent to the threads still running until they end, to
  // wake one blocked in a call (a FIFO's open); 0 for none. Only worth it
  // where that signal has a handler that does not restart calls.
  int wakeSignal = 0;
};

namespace pool_detail {

// A thread's records, in its order, and who waits on whom.
template <class Record>
struct Lane {
  std::mutex lock;
  std::condition_variable ready;  // records came, or the thread ended
  std::condition_variable room;   // records were taken, or the run ends
  std::vector<Record> records;    // swapped whole with the caller's, capacity kept
  bool callerWaits = false;       // the caller sleeps until this lane has records
  bool threadWaits = false;       // the thread sleeps until there is room
  bool ended = false;
};

// A wake-up costs more than a small file's solve: a thread wakes the caller
// once this many records wait, or at its last; a caller waiting longer
// than kPoolHoldAtMost takes what there is.
inline constexpr size_t kPoolWakeAt = 64;
inline constexpr std::chrono::milliseconds kPoolHoldAtMost{5};

inline std::string whatOf(const std::exception_ptr& thrown) {
  try {
    std::rethrow_exception(thrown);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "an unknown exception";
  }
}

}  // namespace pool_detail

// Solves items 0 .. count - 1 with `solve(index, space)` on min(jobs, count)
// threads, each with a `Space` of its own made on the thread, and hands every
// record to `sink` on the calling thread, in order. A record waits at most a
// few milliseconds for the caller to see it. A solve that throws ends the run
// at its item, after the records before it were taken. Every thread has
// ended when this returns.
template <class Space, class Record, class Solve>
PoolOutcome runPool(size_t count, int jobs, const Solve& solve, PoolSink<Record>& sink,
                    PoolControl control = {}) {
  using Lane = pool_detail::Lane<Record>;
  PoolOutcome outcome;
  const size_t threads = std::min(count, static_cast<size_t>(std::max(jobs, 1)));
  std::vector<Lane> lanes(threads);
  std::atomic<bool> stopping{false};
  std::mutex failureLock;
  bool failed = false;  // under failureLock, with the two below
  size_t failedIndex = 0;
  std::string failure;
  const auto cancelled = [&] {
    return control.cancel != nullptr && control.cancel->load(std::memory_order_relaxed);
  };
  const auto work = [&](size_t k) {
    Lane& lane = lanes[k];
#ifndef _WIN32
    // A break is the calling thread's to take (its handler waits for the
    // workers' creates under way, which a worker taking it would never end),
    // unless SIGINT is the pool's own wake-up for a worker.
    if (control.wakeSignal != SIGINT) {
      sigset_t breakOnly;
      sigemptyset(&breakOnly);
      sigaddset(&breakOnly, SIGINT);
      static_cast<void>(pthread_sigmask(SIG_BLOCK, &breakOnly, nullptr));
    }
#endif
#if defined(__linux__) && !defined(__SANITIZE_THREAD__)
    // The threads of a process share one descriptor table, and every open
    // and close takes its lock: on small files, that cost more than a tenth
    // of the run at four threads. A table of the thread's own (a copy) has
    // no one to wait for; where it cannot be had, the shared one serves.
    // ThreadSanitizer models one table per process: two threads' own
    // descriptor 3 would look like one raced on.
    static_cast<void>(unshare(CLONE_FILES));
#endif
    {
      // Here, not in thread-local storage: mingw-w64 runs thread-local
      // destructors after that storage is gone.
      Space space;
      for (size_t index = k; index < count && !cancelled(); index += threads) {
        try {
          Record record = solve(index, space);
          std::unique_lock<std::mutex> held(lane.lock);
          while (!stopping.load() && lane.records.size() >= kPoolAhead) {
            lane.threadWaits = true;
            lane.room.wait(held);
            lane.threadWaits = false;
          }
          if (stopping.load()) break;
          lane.records.push_back(std::move(record));
          const bool wake = lane.callerWaits && (lane.records.size() >= pool_detail::kPoolWakeAt ||
                                                 index + threads >= count);
          held.unlock();
          if (wake) lane.ready.notify_one();
        } catch (...) {
          const std::string what = pool_detail::whatOf(std::current_exception());
          const std::lock_guard<std::mutex> held(failureLock);
          if (!failed || index < failedIndex) {
            failed = true;
            failedIndex = index;
            failure = what;
          }
          break;
        }
      }
    }
    const std::lock_guard<std::mutex> held(lane.lock);
    lane.ended = true;
    lane.ready.notify_one();
  };

  std::vector<std::thread> running;
  try {
    for (size_t k = 0; k < threads; ++k) running.emplace_back(work, k);
  } catch (const std::system_error& error) {
    outcome.end = PoolEnd::StartFailed;
    outcome.error = error.what();
    outcome.index = running.size();
  }
  outcome.threads = threads;

  // What the caller took from each lane at once, and how far it handed them
  // on: one lock for many records, and no allocation once the vectors grew.
  std::vector<std::vector<Record>> taken(threads);
  std::vector<size_t> handed(threads, 0);
  for (size_t index = 0; outcome.end == PoolEnd::Finished && index < count; ++index) {
    Lane& lane = lanes[index % threads];
    std::vector<Record>& mine = taken[index % threads];
    size_t& next = handed[index % threads];
    if (next == mine.size()) {
      std::unique_lock<std::mutex> held(lane.lock);
      for (bool waited = false; lane.records.empty(); waited = true) {
        const bool ended = lane.ended;
        held.unlock();
        {
          const std::lock_guard<std::mutex> failing(failureLock);
          if (failed && failedIndex == index) {
            outcome.end = PoolEnd::SolveFailed;
            outcome.index = index;
            outcome.error = failure;
          }
        }
        if (outcome.end == PoolEnd::Finished && (cancelled() || ended)) {
          outcome.end = PoolEnd::Cancelled;
        }
        // Pass on what the sink holds before waiting, without the lock.
        if (outcome.end == PoolEnd::Finished && !(waited ? sink.stillWaiting() : sink.idle())) {
          outcome.end = PoolEnd::Abandoned;
        }
        held.lock();
        if (outcome.end != PoolEnd::Finished) break;
        if (!lane.records.empty() || lane.ended) continue;
        lane.callerWaits = true;
        lane.ready.wait_for(held, pool_detail::kPoolHoldAtMost);
        lane.callerWaits = false;
      }
      if (outcome.end != PoolEnd::Finished) break;
      mine.clear();
      mine.swap(lane.records);
      next = 0;
      const bool wake = lane.threadWaits;
      held.unlock();
      if (wake) lane.room.notify_one();
    }
    Record& record = mine[next++];
    if (!sink.take(index, record)) outcome.end = PoolEnd::Abandoned;
  }

  stopping = true;
  for (Lane& lane : lanes) {
    const std::lock_guard<std::mutex> held(lane.lock);
    lane.room.notify_one();
  }
#ifndef _WIN32
  if (control.wakeSignal != 0 && outcome.end != PoolEnd::Finished) {
    for (size_t k = 0; k < running.size(); ++k) {
      std::unique_lock<std::mutex> held(lanes[k].lock);
      while (!lanes[k].ended) {
        pthread_kill(running[k].native_handle(), control.wakeSignal);
        lanes[k].ready.wait_for(held, kPoolPollPeriod);
      }
    }
  }
#endif
  // A thread ends after the item it is on; one waiting in an open (a FIFO)
  // keeps the run until that open returns.
  for (std::thread& thread : running) thread.join();
  return outcome;
}

}  // namespace pexolin::batch

#endif  // PEXOLIN_BATCH_POOL_H_
