#include "batch/workers.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/collect_records.h"
#include "testing/deadline.h"

namespace pexolin::batch {
namespace {

// A worker that never hands its records over would leave the parent waiting
// for good: each test must end well within this.
[[maybe_unused]] const bool kDeadline = setTestDeadline(60);

// A record that says which file and which worker made it; files of some
// workers take longer, so that records come back out of order.
FileRecord labelled(size_t index) {
  if (index % 3 == 0) usleep(200);
  return FileRecord{index % 2 == 0, std::to_string(index) + " in " + std::to_string(getpid()) +
                                        std::string(index % 5 * 1000, '.')};
}

bool neverWaits(size_t) { return false; }

TEST(Workers, RecordsComeInInputOrderForAnyNumberOfWorkers) {
  const struct {
    size_t count;
    int jobs;
  } cases[] = {{0, 3}, {1, 1}, {50, 1}, {50, 2}, {50, 7}, {5, 40}, {2000, 4}};
  for (const auto& c : cases) {
    Collect sink;
    const WorkersOutcome outcome = runWorkers(c.count, c.jobs, labelled, neverWaits, sink);
    EXPECT_EQ(outcome.end, WorkersEnd::Finished) << outcome.error;
    ASSERT_EQ(sink.records.size(), c.count);
    std::vector<std::string> workers;
    for (size_t i = 0; i < c.count; ++i) {
      EXPECT_EQ(sink.indices[i], i);
      EXPECT_EQ(sink.records[i].good, i % 2 == 0);
      const std::string& text = sink.records[i].text;
      EXPECT_EQ(text.substr(0, text.find(' ')), std::to_string(i));
      EXPECT_EQ(text.size() - text.find_last_not_of('.') - 1, i % 5 * 1000);
      const std::string pid =
          text.substr(text.find(" in ") + 4, text.find('.') - text.find(" in ") - 4);
      // File i is solved by worker i mod N, in a process other than this one.
      if (i < static_cast<size_t>(c.jobs)) workers.push_back(pid);
      EXPECT_EQ(pid, workers[i % workers.size()]);
      EXPECT_NE(pid, std::to_string(getpid()));
    }
    EXPECT_EQ(workers.size(), std::min<size_t>(c.count, static_cast<size_t>(c.jobs)));
  }
}

TEST(Workers, ADeadWorkerIsReportedWithTheFileItHeld) {
  Collect sink;
  const WorkersOutcome outcome = runWorkers(
      30, 3,
      [](size_t index) {
        if (index == 13) raise(SIGKILL);
        return FileRecord{true, std::to_string(index)};
      },
      neverWaits, sink);
  EXPECT_EQ(outcome.end, WorkersEnd::WorkerLost);
  EXPECT_EQ(outcome.index, 13u);
  EXPECT_EQ(outcome.error, "a worker was killed by signal 9 (Killed)");
  EXPECT_EQ(sink.records.size(), 13u);
}

// Set in a worker: the last file it solved, and the step of a send to die at.
size_t lastSolved = 0;
SendStep dieAt = SendStep::BeforeWrite;

// Records of some 1.5 KB: a worker sends after every third.
FileRecord padded(size_t index) {
  lastSolved = index;
  return FileRecord{index % 2 == 0, std::to_string(index) + " " + std::string(1500, '.')};
}

// A worker that dies at any step of a send leaves the parent every record it
// had made, each once and in its place, and the parent names the next file
// of that worker as lost.
TEST(Workers, AWorkerDyingAtAnyStepOfASendLosesAndRepeatsNoRecord) {
  for (const SendStep step :
       {SendStep::BeforeWrite, SendStep::Written, SendStep::Emptied, SendStep::Counted}) {
    SCOPED_TRACE(static_cast<int>(step));
    dieAt = step;
    // Worker 1 of 3 dies in its first send after file 16.
    const SendStepHook dieInASend = [](SendStep at) {
      if (at == dieAt && lastSolved >= 16 && lastSolved % 3 == 1) raise(SIGKILL);
    };
    Collect sink;
    const WorkersOutcome outcome = runWorkers(60, 3, padded, neverWaits, sink, dieInASend);
    EXPECT_EQ(outcome.end, WorkersEnd::WorkerLost);
    EXPECT_GE(outcome.index, 19u);
    EXPECT_EQ(outcome.index % 3, 1u);
    ASSERT_EQ(sink.records.size(), outcome.index);
    for (size_t i = 0; i < sink.records.size(); ++i) {
      const std::string& text = sink.records[i].text;
      EXPECT_EQ(text.substr(0, text.find(' ')), std::to_string(i));
      EXPECT_EQ(text.size(), padded(i).text.size()) << "record " << i;
      EXPECT_EQ(sink.records[i].good, i % 2 == 0) << "record " << i;
    }
  }
}

// The parent tells the worker through a pipe that it has the first record,
// or the worker gives up after a while and says so in its third record.
TEST(Workers, HeldRecordsGoOutWhileSlowFilesGoOn) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  class Signal final : public RecordSink {
   public:
    explicit Signal(int fd) : fd_(fd) {}
    bool take(size_t index, const FileRecord& record) override {
      texts.push_back(record.text);
      if (index == 0) return ::write(fd_, "x", 1) == 1;
      return true;
    }
    bool idle() override { return true; }
    std::vector<std::string> texts;

   private:
    int fd_;
  } sink(ends[1]);
  const WorkersOutcome outcome = runWorkers(
      3, 1,
      [&](size_t index) {
        if (index == 1) usleep(20'000);
        if (index < 2) return FileRecord{true, std::to_string(index)};
        pollfd told = {ends[0], POLLIN, 0};
        return FileRecord{true, poll(&told, 1, 10'000) == 1 ? "told" : "never told"};
      },
      neverWaits, sink);
  ::close(ends[0]);
  ::close(ends[1]);
  EXPECT_EQ(outcome.end, WorkersEnd::Finished);
  EXPECT_EQ(sink.texts, (std::vector<std::string>{"0", "1", "told"}));
}

TEST(Workers, TheSinkCanEndTheBatch) {
  Collect sink(4);
  // Workers that would never finish on their own: the batch must still end.
  const WorkersOutcome outcome = runWorkers(
      100, 2,
      [](size_t index) {
        if (index >= 6) pause();
        return FileRecord{true, std::to_string(index)};
      },
      [](size_t index) { return index >= 6; }, sink);
  EXPECT_EQ(outcome.end, WorkersEnd::Abandoned);
  EXPECT_EQ(sink.records.size(), 4u);
}

}  // namespace
}  // namespace pexolin::batch
