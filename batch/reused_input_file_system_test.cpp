#include "batch/reused_input_file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "frame/engine.h"
#include "host/path_file_system.h"
#include "testing/binary_run.h"
#include "testing/fixtures.h"
#include "testing/random_inputs.h"

namespace pexolin::batch {
namespace {

struct Answer {
  bool stopped;
  Stopped stop;
  std::string result;
  uint32_t openHandles;
};

Answer solveWith(const std::string& path, FileSystem& host) {
  PathFileSystem fileSystem(path.c_str(), host);
  const RunOutcome outcome = runEngine(fileSystem);
  return Answer{outcome.stopped, outcome.stop, std::string(outcome.result, outcome.resultLength),
                fileSystem.openHandles()};
}

void expectSame(const Answer& reused, const Answer& plain, const std::string& name) {
  EXPECT_EQ(reused.stopped, plain.stopped) << name;
  EXPECT_EQ(reused.stop, plain.stop) << name;
  EXPECT_EQ(reused.result, plain.result) << name;
  EXPECT_EQ(reused.openHandles, 0u) << name;
}

TEST(ReusedInputFileSystem, GivesThePathFileSystemsAnswers) {
  TempDir dir;
  std::vector<std::string> paths;
  // Files the first reading does not read to the end, and one beyond the
  // copy, whose second reading goes on from the disk.
  const std::string junk(200000, '#');
  writeFile(dir.file("tail.in"), kThreeNodes + junk);
  writeFile(dir.file("long-line.in"),
            "3 2\r\n1 2 9 5 " + std::string(3u << 20, '#') + "\r\n2 3 2 5\r\n");
  writeFile(dir.file("long-last-line.in"),
            "3 2\r\n1 2 9 5\r\n2 3 2 5 " + std::string(3u << 20, '#'));
  paths = {dir.file("tail.in"), dir.file("long-line.in"), dir.file("long-last-line.in")};
  std::mt19937 random(11);
  for (int i = 0; i < 300; ++i) {
    paths.push_back(dir.path() + "/" + std::to_string(i) + ".in");
    ASSERT_TRUE(
        placeRandomInput(static_cast<InputFamily>(i % kInputFamilies), random, paths.back()));
  }
  ReusedInputFileSystem reused;
  int served = 0;
  for (const std::string& path : paths) {
    const Answer plain = solveWith(path, hostFileSystem());
    reused.startRun();
    const Answer answer = solveWith(path, reused);
    expectSame(answer, plain, path);
    served += reused.servingCopy() ? 1 : 0;
  }
  // Every file that reaches its second reading gets it from the copy.
  EXPECT_GT(served, 100);
}

// The host, with `change` made to the input just before its second opening.
class ChangedBeforeSecondOpen final : public FileSystem {
 public:
  explicit ChangedBeforeSecondOpen(std::function<void()> change) : change_(std::move(change)) {}
  int32_t openForReading(const char* name) override {
    if (++openings_ == 2) change_();
    return hostFileSystem().openForReading(name);
  }
  int32_t create(const char* name) override { return hostFileSystem().create(name); }
  int32_t read(int32_t handle, uint8_t* data, uint32_t size) override {
    return hostFileSystem().read(handle, data, size);
  }
  int32_t write(int32_t handle, const uint8_t* data, uint32_t size) override {
    return hostFileSystem().write(handle, data, size);
  }
  int32_t close(int32_t handle) override { return hostFileSystem().close(handle); }

 private:
  std::function<void()> change_;
  int openings_ = 0;
};

void setModified(const std::string& path, const timespec& when) {
  const timespec times[2] = {when, when};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// kThreeNodes with the pair 2-3 one dearer: of the same size, so that only
// the time of the file can tell it apart.
constexpr char kDearer[] = "3 2\r\n1 2 9 5\r\n2 3 3 5\r\n";
constexpr char kDearerAnswer[] = "8\r\n";

// Writes kThreeNodes as x.in in `dir`, modified `when`; returns its path.
std::string threeNodesIn(const TempDir& dir, const timespec& when) {
  const std::string path = dir.file("x.in");
  writeFile(path, kThreeNodes);
  setModified(path, when);
  return path;
}

TEST(ReusedInputFileSystem, AFileChangedBetweenTheReadingsIsReadAgain) {
  // The second reading charges the selected pair 2-3 its selected cost: 7 as
  // the first reading found it, 8 or 9 after the change.
  const timespec kFirst = {1000000000, 5};
  const struct {
    const char* name;
    std::string changed;
    timespec modified;
    const char* result;
    bool servedFromCopy;
  } cases[] = {
      {"same size and time: the copy is read", kDearer, kFirst, kThreeNodesAnswer, true},
      {"a nanosecond later", kDearer, {1000000000, 6}, kDearerAnswer, false},
      {"a second earlier", kDearer, {999999999, 5}, kDearerAnswer, false},
      {"another size, the same time", "3 2\r\n1 2 9 5\r\n2 3 4 5 \r\n", kFirst, "9\r\n", false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = threeNodesIn(dir, kFirst);
    ChangedBeforeSecondOpen host([&] {
      writeFile(path, c.changed);
      setModified(path, c.modified);
    });
    ReusedInputFileSystem reused(host);
    reused.startRun();
    const Answer answer = solveWith(path, reused);
    EXPECT_FALSE(answer.stopped) << c.name;
    EXPECT_EQ(answer.result, c.result) << c.name;
    EXPECT_EQ(reused.servingCopy(), c.servedFromCopy) << c.name;
    EXPECT_EQ(answer.openHandles, 0u) << c.name;
  }
}

TEST(ReusedInputFileSystem, AnotherFileInThePlaceIsReadAgain) {
  TempDir dir;
  const timespec kFirst = {1000000000, 0};
  const std::string path = threeNodesIn(dir, kFirst);
  ChangedBeforeSecondOpen host([&] {
    const std::string other = dir.file("other.in");
    writeFile(other, kDearer);
    setModified(other, kFirst);
    ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
  });
  ReusedInputFileSystem reused(host);
  reused.startRun();
  EXPECT_EQ(solveWith(path, reused).result, kDearerAnswer);
}

TEST(ReusedInputFileSystem, EachRunReadsItsFirstOpeningFromTheHost) {
  TempDir dir;
  const timespec kFirst = {1000000000, 0};
  const std::string path = threeNodesIn(dir, kFirst);
  ReusedInputFileSystem reused;
  reused.startRun();
  EXPECT_EQ(solveWith(path, reused).result, kThreeNodesAnswer);
  // The same size and time, other bytes: a new run must see them.
  writeFile(path, kDearer);
  setModified(path, kFirst);
  reused.startRun();
  EXPECT_EQ(solveWith(path, reused).result, kDearerAnswer);
}

}  // namespace
}  // namespace pexolin::batch
