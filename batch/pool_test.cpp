#include "batch/pool.h"

#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "batch/collect_records.h"
#include "batch/solve_file.h"
#include "testing/random_inputs.h"

namespace pexolin::batch {
namespace {

// Which file, and which thread made it; some files take longer, so that
// records come back out of order.
FileRecord labelled(size_t index, SolveSpace& /*space*/) {
  if (index % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  std::ostringstream thread;
  thread << std::this_thread::get_id();
  return FileRecord{index % 2 == 0, std::to_string(index) + " on " + thread.str()};
}

TEST(Pool, RecordsComeInInputOrderForAnyNumberOfThreads) {
  const struct {
    size_t count;
    int jobs;
  } cases[] = {{0, 3}, {1, 1}, {50, 1}, {50, 2}, {50, 7}, {5, 40}, {2000, 4}};
  for (const auto& c : cases) {
    Collect sink;
    const PoolOutcome outcome = runPool<SolveSpace>(c.count, c.jobs, labelled, sink);
    EXPECT_EQ(outcome.end, PoolEnd::Finished) << outcome.error;
    ASSERT_EQ(sink.records.size(), c.count) << c.count << " files on " << c.jobs;
    std::vector<std::string> threads;
    for (size_t i = 0; i < c.count; ++i) {
      EXPECT_EQ(sink.indices[i], i);
      EXPECT_EQ(sink.records[i].good, i % 2 == 0);
      const std::string& text = sink.records[i].text;
      EXPECT_EQ(text.substr(0, text.find(' ')), std::to_string(i));
      threads.push_back(text.substr(text.find(" on ") + 4));
    }
    // File i is solved by thread i mod N: the same thread for every N-th.
    const size_t n = std::min<size_t>(c.count, static_cast<size_t>(c.jobs));
    for (size_t i = n; i < c.count; ++i) EXPECT_EQ(threads[i], threads[i - n]);
  }
}

TEST(Pool, ASinkThatEndsTheBatchEndsItAndEveryThread) {
  Collect sink(10);
  const PoolOutcome outcome = runPool<SolveSpace>(100000, 4, labelled, sink);
  EXPECT_EQ(outcome.end, PoolEnd::Abandoned);
  EXPECT_EQ(sink.records.size(), 10u);
}

TEST(Pool, SolveLikeOneThreadWithAStateEach) {
  // Every family, large files among them, on threads that run at once: a
  // state shared between them would give some file another's answer.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("pexolin-pool-" + std::to_string(std::random_device()()));
  std::filesystem::create_directories(dir);
  std::vector<std::string> paths;
  std::mt19937 random(26);
  for (int i = 0; i < 200; ++i) {
    paths.push_back((dir / (std::to_string(i) + ".in")).string());
    ASSERT_TRUE(
        placeRandomInput(static_cast<InputFamily>(i % kInputFamilies), random, paths.back()));
  }
  for (const bool warnings : {false, true}) {
    Options options;
    options.warnings = warnings;
    std::vector<FileRecord> alone;
    SolveSpace one;
    for (const std::string& path : paths) alone.push_back(solveFile(path.c_str(), options, one));
    Collect sink;
    const auto solve = [&](size_t index, SolveSpace& space) {
      return solveFile(paths[index].c_str(), options, space);
    };
    ASSERT_EQ(runPool<SolveSpace>(paths.size(), 4, solve, sink).end, PoolEnd::Finished);
    ASSERT_EQ(sink.records.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
      EXPECT_EQ(sink.records[i].text, alone[i].text) << paths[i];
      EXPECT_EQ(sink.records[i].good, alone[i].good) << paths[i];
    }
  }
  std::filesystem::remove_all(dir);
}

// A record goes out as soon as it is due, while the files after it are
// still being solved: the third file waits until the first was taken.
TEST(Pool, EachRecordGoesOutWhileSlowFilesGoOn) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  class Signal final : public PoolSink<FileRecord> {
   public:
    explicit Signal(int fd) : fd_(fd) {}
    bool take(size_t index, FileRecord& record) override {
      texts.push_back(record.text);
      if (index == 0) return ::write(fd_, "x", 1) == 1;
      return true;
    }
    bool idle() override { return true; }
    std::vector<std::string> texts;

   private:
    int fd_;
  } sink(ends[1]);
  const PoolOutcome outcome = runPool<SolveSpace>(
      3, 1,
      [&](size_t index, SolveSpace& /*space*/) {
        if (index == 1) usleep(20'000);
        if (index < 2) return FileRecord{true, std::to_string(index)};
        pollfd told = {ends[0], POLLIN, 0};
        return FileRecord{true, poll(&told, 1, 10'000) == 1 ? "told" : "never told"};
      },
      sink);
  ::close(ends[0]);
  ::close(ends[1]);
  EXPECT_EQ(outcome.end, PoolEnd::Finished);
  EXPECT_EQ(sink.texts, (std::vector<std::string>{"0", "1", "told"}));
}

// A solve that throws ends the run at its file, whichever thread holds it,
// after every record before it; the others are not waited for.
TEST(Pool, ASolveThatThrowsEndsTheRunAtItsFile) {
  for (const int jobs : {1, 3, 8}) {
    SCOPED_TRACE(jobs);
    Collect sink;
    const PoolOutcome outcome = runPool<SolveSpace>(
        60, jobs,
        [](size_t index, SolveSpace& /*space*/) {
          if (index == 13 || index == 40)
            throw std::runtime_error("no room " + std::to_string(index));
          return FileRecord{true, std::to_string(index)};
        },
        sink);
    EXPECT_EQ(outcome.end, PoolEnd::SolveFailed);
    EXPECT_EQ(outcome.index, 13u);
    EXPECT_EQ(outcome.error, "no room 13");
    ASSERT_EQ(sink.records.size(), 13u);
    for (size_t i = 0; i < 13; ++i) EXPECT_EQ(sink.records[i].text, std::to_string(i));
  }
}

// The cancel flag, set while the threads are busy, ends the run: each thread
// ends after the file it is on, which it finishes (its clean-up with it).
TEST(Pool, ACancelEndsTheRunAfterTheFilesInHand) {
  std::atomic<bool> cancel{false};
  std::atomic<int> started{0};
  std::atomic<int> finished{0};
  class CancelAt final : public PoolSink<FileRecord> {
   public:
    explicit CancelAt(std::atomic<bool>& cancel) : cancel_(cancel) {}
    bool take(size_t index, FileRecord& /*record*/) override {
      if (index == 5) cancel_ = true;
      ++taken;
      return true;
    }
    bool idle() override { return true; }
    size_t taken = 0;

   private:
    std::atomic<bool>& cancel_;
  } sink(cancel);
  const PoolOutcome outcome = runPool<SolveSpace>(
      100000, 4,
      [&](size_t index, SolveSpace& /*space*/) {
        ++started;
        usleep(1000);
        ++finished;
        return FileRecord{true, std::to_string(index)};
      },
      sink, PoolControl{&cancel});
  EXPECT_EQ(outcome.end, PoolEnd::Cancelled);
  EXPECT_LT(sink.taken, 100000u);
  EXPECT_GE(sink.taken, 6u);
  EXPECT_EQ(started.load(), finished.load());
}

// A thread blocked in a call that never returns by itself is woken by the
// signal the caller names, once the run ends early.
TEST(Pool, AWakeSignalFreesAThreadBlockedInACall) {
  struct sigaction wake = {};
  wake.sa_handler = [](int) {};
  sigemptyset(&wake.sa_mask);
  struct sigaction before = {};
  ASSERT_EQ(sigaction(SIGUSR1, &wake, &before), 0);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  Collect sink(1);
  const PoolOutcome outcome = runPool<SolveSpace>(
      2, 2,
      [&](size_t index, SolveSpace& /*space*/) {
        if (index == 1) {
          char byte = 0;
          // Nobody writes: only an interrupted read returns.
          static_cast<void>(::read(ends[0], &byte, 1));
        }
        return FileRecord{true, std::to_string(index)};
      },
      sink, PoolControl{nullptr, SIGUSR1});
  ::close(ends[0]);
  ::close(ends[1]);
  sigaction(SIGUSR1, &before, nullptr);
  EXPECT_EQ(outcome.end, PoolEnd::Abandoned);
}

}  // namespace
}  // namespace pexolin::batch
