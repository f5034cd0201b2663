// Runs the real pexolin binary in a fresh temporary directory and checks its
// exit status, the exact bytes on standard output and the result file.
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "testing/binary_run.h"
#include "testing/fixtures.h"

namespace pexolin {
namespace {

// Runs the binary in `dir`; `prepare`, if given, runs in the child just
// before the program starts.
Outcome runIn(const TempDir& dir, void (*prepare)() = nullptr) {
  return run(dir, {PEXOLIN_BINARY}, [prepare] {
    if (prepare != nullptr) prepare();
  });
}

struct BinaryCase {
  const char* name;
  std::optional<std::string> input;    // nothing: no input file
  std::optional<std::string> earlier;  // an earlier result file
  int status;
  std::string output;
  std::optional<std::string> result;  // nothing: no result file
};

const BinaryCase kCases[] = {
    // Answers.
    {"three nodes", kThreeNodes, std::nullopt, 0, "", kThreeNodesAnswer},
    {"no nodes", "0 0\r\n", std::nullopt, 0, "", "NU\r\n"},
    {"earlier result is truncated", "2 1\r\n1 2 -3 0\r\n", kEarlier, 0, "", "-3\r\n"},

    // Stops caused by the input leave an earlier result as it was.
    {"missing input", std::nullopt, std::nullopt, 2, "Runtime error 002 at 0001:0001.\r\n",
     std::nullopt},
    {"missing input, earlier result", std::nullopt, kEarlier, 2,
     "Runtime error 002 at 0001:0001.\r\n", kEarlier},
    {"bad token", "2 x\r\n", kEarlier, 106, "Runtime error 106 at 0001:0004.\r\n", kEarlier},
    {"node number 300", "2 1\r\n300 1 0 0\r\n", kEarlier, 201,
     "Runtime error 201 at 0001:0007.\r\n", kEarlier},
    {"LF line ends", "2 1\n1 2 3 4\n", std::nullopt, 201, "Runtime error 201 at 0001:000C.\r\n",
     std::nullopt},
    {"too many nodes", "101 0\r\n", kEarlier, 201, "Runtime error 201 at 0001:0010.\r\n", kEarlier},
    {"empty input", "", std::nullopt, 0, "", "NU\r\n"},
};

TEST(PexolinBinary, ExitStatusOutputAndResultFile) {
  for (const BinaryCase& c : kCases) {
    TempDir dir;
    if (c.input) writeFile(dir.file(kInput), *c.input);
    if (c.earlier) writeFile(dir.file(kResult), *c.earlier);
    const Outcome outcome = runIn(dir);
    EXPECT_EQ(outcome.status, c.status) << c.name;
    EXPECT_EQ(outcome.output, c.output) << c.name;
    EXPECT_EQ(readFile(dir.file(kResult)), c.result) << c.name;
  }
}

TEST(PexolinBinary, FileSizeLimitIsADiskFullStop) {
  TempDir dir;
  writeFile(dir.file(kInput), kThreeNodes);
  const Outcome outcome = runIn(dir, [] {
    const rlimit none = {0, 0};
    setrlimit(RLIMIT_FSIZE, &none);
  });
  EXPECT_EQ(outcome.status, 101);
  EXPECT_EQ(outcome.output, "Runtime error 101 at 0005:0002.\r\n");
  EXPECT_EQ(readFile(dir.file(kResult)), "");
}

TEST(PexolinBinary, ClosedStandardOutputKeepsTheStopNumber) {
  TempDir dir;  // no input: the stop message goes to a pipe nobody reads
  const Outcome outcome = runIn(dir, [] {
    int ends[2];
    if (pipe(ends) != 0) _exit(127);
    close(ends[0]);
    dup2(ends[1], STDOUT_FILENO);
  });
  EXPECT_EQ(outcome.status, 2);
}

TEST(PexolinBinary, BundledExamplesGiveTheirAnswers) {
  const std::string examples = PEXOLIN_EXAMPLES;
  DIR* folder = opendir(examples.c_str());
  ASSERT_NE(folder, nullptr);
  std::vector<std::string> names;
  while (dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name.size() > 3 && name.substr(name.size() - 3) == ".in") names.push_back(name);
  }
  closedir(folder);
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    const std::string stem = examples + "/" + name.substr(0, name.size() - 3);
    const std::optional<std::string> expected = readFile(stem + ".out");
    ASSERT_TRUE(expected) << "no expected answer for " << name;
    TempDir dir;
    writeFile(dir.file(kInput), *readFile(stem + ".in"));
    const Outcome outcome = runIn(dir);
    EXPECT_EQ(outcome.status, 0) << name;
    EXPECT_EQ(outcome.output, "") << name;
    EXPECT_EQ(readFile(dir.file(kResult)), expected) << name;
  }
}

}  // namespace
}  // namespace pexolin
