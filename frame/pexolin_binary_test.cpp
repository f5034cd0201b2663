// Runs the real pexolin binary in a fresh temporary directory and checks its
// exit status, the exact bytes on standard output and the result file.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr char kInput[] = "8-pexo~1.in";
constexpr char kResult[] = "pexolin.out";

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/pexolin-test-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  const std::string& path() const { return path_; }
  std::string file(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct Outcome {
  int status;
  std::string output;
};

// Runs the binary with `dir` as working directory and no arguments;
// `prepare`, if given, runs in the child just before the program starts.
Outcome runIn(const TempDir& dir, void (*prepare)() = nullptr) {
  int pipeEnds[2];
  EXPECT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    if (prepare != nullptr) prepare();
    execl(PEXOLIN_BINARY, PEXOLIN_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeEnds[1]);
  std::string output;
  char buffer[256];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
  close(pipeEnds[0]);
  int wait = 0;
  waitpid(child, &wait, 0);
  // A death by signal shows as its negated number.
  return Outcome{WIFEXITED(wait) ? WEXITSTATUS(wait) : -WTERMSIG(wait), output};
}

struct BinaryCase {
  const char* name;
  std::optional<std::string> input;    // nothing: no input file
  std::optional<std::string> earlier;  // an earlier result file
  int status;
  std::string output;
  std::optional<std::string> result;   // nothing: no result file
};

const std::string kEarlier = "an earlier answer\r\n";

const BinaryCase kCases[] = {
    // Answers.
    {"three nodes", "3 2\r\n1 2 9 5\r\n2 3 2 5\r\n", std::nullopt, 0, "", "7\r\n"},
    {"no nodes", "0 0\r\n", std::nullopt, 0, "", "NU\r\n"},
    {"earlier result is truncated", "2 1\r\n1 2 -3 0\r\n", kEarlier, 0, "", "-3\r\n"},

    // Stops caused by the input leave an earlier result as it was.
    {"missing input", std::nullopt, std::nullopt, 2,
     "Runtime error 002 at 0001:0001.\r\n", std::nullopt},
    {"missing input, earlier result", std::nullopt, kEarlier, 2,
     "Runtime error 002 at 0001:0001.\r\n", kEarlier},
    {"bad token", "2 x\r\n", kEarlier, 106, "Runtime error 106 at 0001:0004.\r\n", kEarlier},
    {"node number 300", "2 1\r\n300 1 0 0\r\n", kEarlier, 201,
     "Runtime error 201 at 0001:0007.\r\n", kEarlier},
    {"LF line ends", "2 1\n1 2 3 4\n", std::nullopt, 201,
     "Runtime error 201 at 0001:000C.\r\n", std::nullopt},
    {"too many nodes", "101 0\r\n", kEarlier, 201, "Runtime error 201 at 0001:0010.\r\n",
     kEarlier},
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
  writeFile(dir.file(kInput), "3 2\r\n1 2 9 5\r\n2 3 2 5\r\n");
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
