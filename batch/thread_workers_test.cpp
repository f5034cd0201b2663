/*
 * Runs runThreadWorkers with a collecting sink and checks that records come in input order, that a
 * sink can end the batch early, and that threads give the same records as solving the files one
 * after another. The first two tests use a labelling function that reads no files; the last solves
 * generated inputs from a temporary directory.
 */
#include "batch/thread_workers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>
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

TEST(ThreadWorkers, RecordsComeInInputOrderForAnyNumberOfThreads) {
  // Among the cases are no files at all, more threads asked for than files, and 500 files per
  // thread, which is more than the 256 records a lane may hold.
  const struct {
    size_t count;
    int jobs;
  } cases[] = {{0, 3}, {1, 1}, {50, 1}, {50, 2}, {50, 7}, {5, 40}, {2000, 4}};
  for (const auto& c : cases) {
    Collect sink;
    const WorkersOutcome outcome = runThreadWorkers(c.count, c.jobs, labelled, sink);
    EXPECT_EQ(outcome.end, WorkersEnd::Finished) << outcome.error;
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
    // With 50 files on 7 threads, file 7 must carry the thread id of file 0. With no files n is 0
    // and the loop does not run.
    for (size_t i = n; i < c.count; ++i) EXPECT_EQ(threads[i], threads[i - n]);
  }
}

// At 25000 files a thread, the workers are far from done when the sink stops, so the call can
// return only if stopping also wakes any thread waiting for room in its lane.
TEST(ThreadWorkers, ASinkThatEndsTheBatchEndsItAndEveryThread) {
  Collect sink(10);
  const WorkersOutcome outcome = runThreadWorkers(100000, 4, labelled, sink);
  EXPECT_EQ(outcome.end, WorkersEnd::Abandoned);
  EXPECT_EQ(sink.records.size(), 10u);
}

TEST(ThreadWorkers, SolveLikeOneThreadWithAStateEach) {
  // Every family, large files among them, on threads that run at once: a
  // state shared between them would give some file another's answer.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("pexolin-thread-workers-" + std::to_string(std::random_device()()));
  std::filesystem::create_directories(dir);
  std::vector<std::string> paths;
  // The fixed seed gives the same random draws on every run.
  std::mt19937 random(26);
  for (int i = 0; i < 200; ++i) {
    paths.push_back((dir / (std::to_string(i) + ".in")).string());
    ASSERT_TRUE(
        placeRandomInput(static_cast<InputFamily>(i % kInputFamilies), random, paths.back()));
  }
  // solveFile reuses the space's state without warnings and its explainer with them, so each way
  // is tried under threads.
  for (const bool warnings : {false, true}) {
    Options options;
    options.warnings = warnings;
    std::vector<FileRecord> alone;
    for (const std::string& path : paths) alone.push_back(solveFile(path.c_str(), options));
    Collect sink;
    const auto solve = [&](size_t index, SolveSpace& space) {
      return solveFile(paths[index].c_str(), options, space);
    };
    ASSERT_EQ(runThreadWorkers(paths.size(), 4, solve, sink).end, WorkersEnd::Finished);
    // A shorter list would make the indexing below run past its end.
    ASSERT_EQ(sink.records.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
      EXPECT_EQ(sink.records[i].text, alone[i].text) << paths[i];
      EXPECT_EQ(sink.records[i].good, alone[i].good) << paths[i];
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pexolin::batch
