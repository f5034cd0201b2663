// Runs the real pexolin-batch binary beside the real pexolin binary: its
// lines must be pexolin's outcomes on every random file for any number of
// workers, under a low descriptor limit too, and both programs must keep
// the break rules. The batch must write nothing but its standard output.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/binary_run.h"
#include "testing/deadline.h"
#include "testing/fixtures.h"
#include "testing/network_text.h"
#include "testing/random_inputs.h"
#include "testing/terminal_run.h"

namespace pexolin {
namespace {

// A batch that hangs (a worker whose records never come, a FIFO never fed)
// must fail its test, not hold the suite up.
[[maybe_unused]] const bool kDeadline = setTestDeadline(60);

struct BatchRun {
  int status;
  std::string output;
  std::string errors;
};

// Runs pexolin-batch with `args` in `dir`; standard error is caught too.
// `prepare` runs in the child before the exec.
BatchRun runBatch(
    const TempDir& dir, std::vector<std::string> args,
    const std::function<void()>& prepare = [] {}) {
  args.insert(args.begin(), PEXOLIN_BATCH_BINARY);
  TempDir errors;
  const std::string errorFile = errors.file("stderr");
  const Outcome outcome = run(dir, args, [&] {
    const int fd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDERR_FILENO);
    close(fd);
    prepare();
  });
  return BatchRun{outcome.status, outcome.output, readFile(errorFile).value_or("")};
}

// What pexolin itself gives for an input placed in `dir` as its input: the
// result line or the stop message, without CR LF, and its exit status.
struct Reference {
  std::string outcome;
  int status;
};

// posix_spawn, not fork: a sanitized test process is slow to fork, and this
// runs thousands of times.
pid_t startPexolin(const std::string& dir, int* outputEnd) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  char* const argv[] = {const_cast<char*>(PEXOLIN_BINARY), nullptr};
  pid_t child = -1;
  if (posix_spawn(&child, PEXOLIN_BINARY, &actions, nullptr, argv, environ) != 0) child = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  *outputEnd = ends[0];
  return child;
}

Reference finishPexolin(const std::string& dir, pid_t child, int outputEnd) {
  std::string output;
  char buffer[256];
  for (ssize_t n; (n = read(outputEnd, buffer, sizeof buffer)) > 0;) output.append(buffer, n);
  close(outputEnd);
  if (child < 0) return Reference{"pexolin could not be started", -1};
  int wait = 0;
  waitpid(child, &wait, 0);
  const int status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -WTERMSIG(wait);
  std::string outcome = status == 0 ? readFile(dir + "/" + kResult).value_or("?") : output;
  if (outcome.ends_with("\r\n")) outcome.resize(outcome.size() - 2);
  return Reference{outcome, status};
}

// Runs pexolin once per directory, a few at a time.
std::vector<Reference> runPexolinIn(const std::vector<std::string>& dirs) {
  std::vector<Reference> references;
  constexpr size_t kAtOnce = 16;
  for (size_t first = 0; first < dirs.size(); first += kAtOnce) {
    std::vector<std::pair<pid_t, int>> running;
    for (size_t i = first; i < dirs.size() && i < first + kAtOnce; ++i) {
      int outputEnd = -1;
      running.emplace_back(startPexolin(dirs[i], &outputEnd), outputEnd);
    }
    for (size_t i = 0; i < running.size(); ++i) {
      references.push_back(finishPexolin(dirs[first + i], running[i].first, running[i].second));
    }
  }
  return references;
}

// The inputs at `paths`, each copied into a directory of its own as
// pexolin's input (or made there as a directory, or left out), solved by
// pexolin; the lines pexolin-batch must print for them, in order.
std::string expectedLines(const TempDir& work, const std::vector<std::string>& paths,
                          bool* anyStopped) {
  std::vector<std::string> dirs;
  for (size_t i = 0; i < paths.size(); ++i) {
    dirs.push_back(work.path() + "/run-" + std::to_string(i));
    mkdir(dirs.back().c_str(), 0755);
    const std::string input = dirs.back() + "/" + kInput;
    struct stat info = {};
    if (stat(paths[i].c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      mkdir(input.c_str(), 0755);
    } else {
      writeFile(input, *readFile(paths[i]));
    }
  }
  std::string lines;
  *anyStopped = false;
  const std::vector<Reference> references = runPexolinIn(dirs);
  for (size_t i = 0; i < paths.size(); ++i) {
    lines += paths[i] + "\t" + references[i].outcome + "\n";
    *anyStopped = *anyStopped || references[i].status != 0;
  }
  return lines;
}

std::string listOf(const std::vector<std::string>& paths) {
  std::string list;
  for (const std::string& path : paths) list += path + "\n";
  return list;
}

TEST(PexolinBatchBinary, LinesAreThoseOfPexolinOnRandomFiles) {
  TempDir inputs;
  TempDir work;
  std::mt19937 random(20261222);
  std::vector<std::string> paths;
  for (int i = 0; i < 2200; ++i) {
    paths.push_back(inputs.path() + "/" + std::to_string(i) + ".in");
    ASSERT_TRUE(
        placeRandomInput(static_cast<InputFamily>(i % kInputFamilies), random, paths.back()));
  }
  bool anyStopped = false;
  const std::string expected = expectedLines(work, paths, &anyStopped);
  ASSERT_TRUE(anyStopped);
  writeFile(work.file("list"), listOf(paths));
  for (const char* jobs : {"1", "2", "7"}) {
    const BatchRun batch = runBatch(work, {"--jobs", jobs, "--files-from", work.file("list")});
    EXPECT_EQ(batch.status, 1) << jobs << " jobs";
    EXPECT_EQ(batch.errors, "") << jobs << " jobs";
    // One line at a time, so that a difference shows as the file it is.
    std::istringstream want(expected);
    std::istringstream got(batch.output);
    std::string wantLine;
    std::string gotLine;
    int wrong = 0;
    while (std::getline(want, wantLine) && wrong < 10) {
      std::getline(got, gotLine);
      if (gotLine != wantLine) ++wrong;
      EXPECT_EQ(gotLine, wantLine) << jobs << " jobs";
    }
    EXPECT_EQ(batch.output.size(), expected.size()) << jobs << " jobs";
  }
}

// The shards of an array job, each written to a file of its own and joined
// as README says, give the whole batch's lines; more shards than files leave
// some empty, and those end with 0 and print nothing.
TEST(PexolinBatchBinary, ShardsJoinedGiveTheWholeBatch) {
  TempDir inputs;
  TempDir work;
  std::mt19937 random(18);
  std::vector<std::string> paths;
  for (int i = 0; i < 1000; ++i) {
    paths.push_back(inputs.path() + "/" + std::to_string(i) + ".in");
    ASSERT_TRUE(
        placeRandomInput(static_cast<InputFamily>(i % kInputFamilies), random, paths.back()));
  }
  // FILE operands count before the list, as in a whole batch.
  const std::vector<std::string> operands(paths.begin(), paths.begin() + 3);
  writeFile(work.file("list"), listOf(std::vector<std::string>(paths.begin() + 3, paths.end())));
  const auto batch = [&](std::vector<std::string> args) {
    args.insert(args.end(), {"--files-from", work.file("list")});
    args.insert(args.end(), operands.begin(), operands.end());
    return runBatch(work, args);
  };
  const BatchRun whole = batch({});
  ASSERT_EQ(whole.status, 1);
  for (const int shards : {1, 3, 7, 16}) {
    for (int k = 0; k < shards; ++k) {
      const std::string shard = std::to_string(k) + "/" + std::to_string(shards);
      const BatchRun part = batch({"--jobs", "2", "--shard", shard});
      EXPECT_EQ(part.errors, "") << shard;
      EXPECT_EQ(part.status, part.output.find("\tRuntime error") != std::string::npos) << shard;
      writeFile(work.path() + "/out." + std::to_string(k), part.output);
    }
    const Outcome joined = run(work, {"/bin/sh", "-c",
                                      "paste -d '\\n' $(seq -f 'out.%g' 0 " +
                                          std::to_string(shards - 1) + ") | sed '/^$/d'"});
    EXPECT_EQ(joined.output, whole.output) << shards << " shards";
  }
  const std::vector<std::string> few(paths.begin(), paths.begin() + 5);
  for (int k = 0; k < 8; ++k) {
    std::vector<std::string> args = {"--shard", std::to_string(k) + "/8"};
    args.insert(args.end(), few.begin(), few.end());
    const BatchRun part = runBatch(work, args);
    const BatchRun one = runBatch(work, {k < 5 ? few[k] : few[0]});
    EXPECT_EQ(part.output, k < 5 ? one.output : "") << k;
    EXPECT_EQ(part.status, k < 5 ? one.status : 0) << k;
    EXPECT_EQ(part.errors, "") << k;
  }
}

// Small inputs that stop at every kind of site of the load, and some that
// do not stop.
const std::vector<std::string> kSmallInputs = {
    kThreeNodes,
    "0 0\r\n",
    "",
    "2 1\r\n1 2 -3 0\r\n",
    "4 3\r\n1 2 1 1\r\n2 3 -5 1\r\n4 1 3 0\r\n junk after the lines",
    "x\r\n",                                       // 106 at 0001:0004
    "70000 0\r\n",                                 // 0001:0002
    "2 70000\r\n",                                 // 0001:0003
    "2 40000\r\n",                                 // 0001:0005
    "40000 1\r\n",                                 // 0001:000F
    "3 2\r\n300 1 0 0\r\n",                        // 0001:0007
    "3 2\r\n1 300 0 0\r\n",                        // 0001:0008
    "3 2\r\n1 2 40000 0\r\n",                      // 0001:0009
    "3 2\r\n1 2 0 40000\r\n",                      // 0001:000A
    "3 2\r\n1 2 y 0\r\n",                          // 0001:000B
    "3 2\r\n0 2 0 0\r\n1 2 0 0\r\n",               // 0001:000C
    "3 2\r\n1 101 0 0\r\n1 2 0 0\r\n",             // 0001:000D
    "101 0\r\n",                                   // 0001:0010
    "100 100\r\n" + repeatedLine("5 5 1 1", 100),  // 0001:0011
    "3 5001\r\n" + repeatedLine("1 2 0 0", 5001),  // 0001:0006
    "2 1\n1 2 3 4\n",                              // LF line ends
};

// A few distinct files repeated, so that the run is short; a leaked
// descriptor would show within the first hundred files.
TEST(PexolinBatchBinary, AHundredThousandFilesUnderALowDescriptorLimit) {
  TempDir inputs;
  TempDir work;
  std::vector<std::string> distinct;
  for (size_t i = 0; i < kSmallInputs.size(); ++i) {
    distinct.push_back(inputs.path() + "/" + std::to_string(i) + ".in");
    writeFile(distinct.back(), kSmallInputs[i]);
  }
  distinct.push_back(inputs.path() + "/missing.in");  // 002 at 0001:0001
  distinct.push_back(inputs.path() + "/dir.in");      // 021 at 0001:0004
  mkdir(distinct.back().c_str(), 0755);
  bool anyStopped = false;
  const std::string one = expectedLines(work, distinct, &anyStopped);
  std::vector<std::string> lines;
  std::istringstream split(one);
  for (std::string line; std::getline(split, line);) lines.push_back(line + "\n");

  constexpr size_t kFiles = 100000;
  std::string list;
  std::string expected;
  size_t stopped = 0;
  for (size_t i = 0; i < kFiles; ++i) {
    list += distinct[i % distinct.size()] + "\n";
    expected += lines[i % distinct.size()];
    stopped += lines[i % distinct.size()].find("Runtime error") != std::string::npos ? 1 : 0;
  }
  ASSERT_GT(stopped, kFiles / 2);
  writeFile(work.file("list"), list);
  // More workers than half the limit: the batch runs as many as it can.
  const BatchRun batch = runBatch(work, {"--jobs", "100", "--files-from", work.file("list")}, [] {
    const rlimit few = {64, 64};
    setrlimit(RLIMIT_NOFILE, &few);
  });
  EXPECT_EQ(batch.status, 1);
  EXPECT_EQ(batch.errors, "");
  ASSERT_EQ(batch.output.size(), expected.size());
  EXPECT_TRUE(batch.output == expected);
  EXPECT_EQ(batch.output.find("Runtime error 024"), std::string::npos);
}

// Copies examples/ into `dir`.
void copyExamples(const TempDir& dir) {
  DIR* folder = opendir(PEXOLIN_EXAMPLES);
  ASSERT_NE(folder, nullptr);
  while (dirent* entry = readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    writeFile(dir.file(entry->d_name),
              *readFile(std::string(PEXOLIN_EXAMPLES) + "/" + entry->d_name));
  }
  closedir(folder);
}

std::vector<std::string> exampleInputs(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.ends_with(".in")) names.push_back(folder + "/" + name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PexolinBatchBinary, CheckPassesOnTheExamples) {
  TempDir dir;
  const std::vector<std::string> inputs = exampleInputs(PEXOLIN_EXAMPLES);
  ASSERT_GE(inputs.size(), 3u);
  std::vector<std::string> args = {"--check"};
  args.insert(args.end(), inputs.begin(), inputs.end());
  const BatchRun batch = runBatch(dir, args);
  EXPECT_EQ(batch.status, 0);
  std::string expected;
  for (const std::string& input : inputs) expected += input + "\tok\n";
  expected += std::to_string(inputs.size()) + " passed, 0 failed\n";
  EXPECT_EQ(batch.output, expected);
}

TEST(PexolinBatchBinary, CheckFailsOnAWrongAnswerAndAMissingOne) {
  TempDir dir;
  copyExamples(dir);
  writeFile(dir.file("ring.out"), "5\r\n");
  ASSERT_EQ(std::remove(dir.file("negative.out").c_str()), 0);
  const std::vector<std::string> inputs = exampleInputs(dir.path());
  std::vector<std::string> args = {"--check", "--jobs", "2"};
  args.insert(args.end(), inputs.begin(), inputs.end());
  const BatchRun batch = runBatch(dir, args);
  EXPECT_EQ(batch.status, 1);
  std::string expected;
  for (const std::string& input : inputs) {
    if (input.ends_with("/ring.in")) {
      expected += input + "\tFAIL expected 5, found 6\n";
    } else if (input.ends_with("/negative.in")) {
      expected += input + "\tFAIL no " + dir.file("negative.out") + ", found -3\n";
    } else {
      expected += input + "\tok\n";
    }
  }
  expected += std::to_string(inputs.size() - 2) + " passed, 2 failed\n";
  EXPECT_EQ(batch.output, expected);
  // --quiet: the FAIL lines and the summary only, with the same status; in
  // JSON, the objects of the files that failed.
  for (const char* quiet : {"-q", "--quiet"}) {
    args.push_back(quiet);
    const BatchRun few = runBatch(dir, args);
    args.pop_back();
    EXPECT_EQ(few.status, 1);
    std::string failures;
    std::istringstream lines(expected);
    for (std::string line; std::getline(lines, line);) {
      if (!line.ends_with("\tok")) failures += line + "\n";
    }
    EXPECT_EQ(few.output, failures) << quiet;
  }
  args.insert(args.end(), {"--quiet", "--json"});
  const BatchRun json = runBatch(dir, args);
  std::istringstream objects(json.output);
  size_t failed = 0;
  for (std::string line; std::getline(objects, line); ++failed) {
    EXPECT_EQ(nlohmann::json::parse(line)["good"], false) << line;
  }
  EXPECT_EQ(failed, 2u) << json.output;
  // Without --check there is nothing to be quiet about.
  const BatchRun alone = runBatch(dir, {"--quiet", inputs[0]});
  EXPECT_EQ(alone.status, 64);
  EXPECT_EQ(alone.errors.rfind("pexolin-batch: --quiet needs --check\n", 0), 0u) << alone.errors;
}

// The kinds are pexolin-explain's; the batch only prints them and, with
// --strict, fails a file that has any.
TEST(PexolinBatchBinary, WarningsAddAColumnAndStrictFailsAWarnedFile) {
  TempDir dir;
  writeFile(dir.file("clean.in"), kThreeNodes);
  writeFile(dir.file("clean.out"), kThreeNodesAnswer);
  writeFile(dir.file("lf.in"), "2 1\n1 2 3 4\n");
  writeFile(dir.file("lf.out"), "Runtime error 201 at 0001:000C.\r\n");
  writeFile(dir.file("bom.in"), std::string("\xEF\xBB\xBF") + kThreeNodes);
  const std::vector<std::string> files = {"clean.in", "lf.in", "bom.in"};
  const struct {
    std::vector<std::string> options;
    int status;
    std::string output;
  } cases[] = {
      {{"--warnings"},
       1,
       "clean.in\t7\t-\n"
       "lf.in\tRuntime error 201 at 0001:000C.\tlf-line-ends\n"
       "bom.in\tRuntime error 106 at 0001:0004.\tbyte-order-mark\n"},
      {{"--check", "--warnings"},
       1,
       "clean.in\tok\t-\nlf.in\tok\tlf-line-ends\n"
       "bom.in\tFAIL no bom.out, found Runtime error 106 at 0001:0004.\tbyte-order-mark\n"
       "2 passed, 1 failed\n"},
      {{"--check", "--strict"},
       1,
       "clean.in\tok\t-\nlf.in\tFAIL warned\tlf-line-ends\n"
       "bom.in\tFAIL no bom.out, found Runtime error 106 at 0001:0004.\tbyte-order-mark\n"
       "1 passed, 2 failed\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), files.begin(), files.end());
    const BatchRun batch = runBatch(dir, args);
    EXPECT_EQ(batch.status, c.status) << c.options.back();
    EXPECT_EQ(batch.output, c.output) << c.options.back();
    EXPECT_EQ(batch.errors, "") << c.options.back();
  }
  // A file that ends normally with a warning passes, but not under --strict.
  writeFile(dir.file("extra.in"), std::string(kThreeNodes) + "1 3 1 1\r\n");
  const BatchRun warned = runBatch(dir, {"--warnings", "clean.in", "extra.in"});
  EXPECT_EQ(warned.status, 0);
  ASSERT_TRUE(warned.output.starts_with("clean.in\t7\t-\nextra.in\t")) << warned.output;
  EXPECT_FALSE(warned.output.ends_with("\t-\n")) << warned.output;
  const BatchRun strict = runBatch(dir, {"--strict", "clean.in", "extra.in"});
  EXPECT_EQ(strict.status, 1);
  EXPECT_EQ(strict.output, warned.output);
  EXPECT_EQ(runBatch(dir, {"--strict", "clean.in"}).status, 0);
}

// Every file and its bytes under `dir`, to see that a run left it as it was.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  DIR* folder = opendir(dir.c_str());
  while (dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = dir + "/" + name;
    struct stat info = {};
    lstat(path.c_str(), &info);
    if (S_ISDIR(info.st_mode)) {
      for (const auto& [inner, bytes] : snapshot(path)) files[name + "/" + inner] = bytes;
      files[name + "/"] = "";
    } else {
      files[name] = readFile(path).value_or("?");
    }
  }
  closedir(folder);
  return files;
}

TEST(PexolinBatchBinary, ExitStatusesAndNothingWrittenButStandardOutput) {
  TempDir dir;
  copyExamples(dir);
  mkdir(dir.file("sub.in").c_str(), 0755);
  writeFile(dir.file("list"), "three-nodes.in\nsub.in\n");
  const std::map<std::string, std::string> before = snapshot(dir.path());
  const struct {
    std::vector<std::string> args;
    int status;
    std::string output;
  } cases[] = {
      {{"three-nodes.in", "no-nodes.in"}, 0, "three-nodes.in\t7\nno-nodes.in\tNU\n"},
      {{"three-nodes.in", "missing.in"},
       1,
       "three-nodes.in\t7\nmissing.in\tRuntime error 002 at 0001:0001.\n"},
      {{"--files-from", "list", "ring.in"},
       1,
       "ring.in\t6\nthree-nodes.in\t7\nsub.in\tRuntime error 021 at 0001:0004.\n"},
      {{"--check", "ring.in", "list"},
       1,
       "ring.in\tok\nlist\tFAIL no list.out, found Runtime error 106 at 0001:0004.\n"
       "1 passed, 1 failed\n"},
  };
  for (const auto& c : cases) {
    const BatchRun batch = runBatch(dir, c.args, [] {
      const int empty = open("/dev/null", O_RDONLY);
      dup2(empty, STDIN_FILENO);
    });
    EXPECT_EQ(batch.status, c.status) << c.args.front();
    EXPECT_EQ(batch.output, c.output) << c.args.front();
    EXPECT_EQ(batch.errors, "") << c.args.front();
  }
  EXPECT_EQ(snapshot(dir.path()), before);
}

TEST(PexolinBatchBinary, ListsOfLinesOfCrLfLinesAndOfNulSeparatedPaths) {
  TempDir dir;
  copyExamples(dir);
  writeFile(dir.file("a\nb.in"), kThreeNodes);
  const std::string nul(1, '\0');
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string list;  // on standard input
    int status;
    std::string output;
    std::string errors;
  } cases[] = {
      {"lines", {"-f", "-"}, "ring.in\nno-nodes.in\n", 0, "ring.in\t6\nno-nodes.in\tNU\n", ""},
      {"CR LF lines",
       {"-f", "-"},
       "ring.in\r\nno-nodes.in\r\n",
       0,
       "ring.in\t6\nno-nodes.in\tNU\n",
       ""},
      {"NUL-separated",
       {"--null", "--files-from", "-"},
       "ring.in" + nul + "a\nb.in" + nul,
       0,
       "ring.in\t6\n\"a\\nb.in\"\t7\n",
       ""},
      {"-0", {"-0", "-f", "-"}, "ring.in" + nul, 0, "ring.in\t6\n", ""},
      {"a NUL-separated list read as lines",
       {"-f", "-"},
       "ring.in" + nul + "no-nodes.in" + nul,
       65,
       "",
       "pexolin-batch: -: line 1 holds a NUL byte (a list of NUL-separated paths needs --null)\n"},
      {"an empty list",
       {"--files-from", "-"},
       "",
       64,
       "",
       "pexolin-batch: no input files: the list - holds no path\n"},
      {"empty lines only, checked",
       {"--check", "-f", "-"},
       "\n\r\n\n",
       64,
       "",
       "pexolin-batch: no input files: the list - holds no path\n"},
      {"two empty lists",
       {"-0", "-f", "-", "-f", "-"},
       "",
       64,
       "",
       "pexolin-batch: no input files: the lists hold no path\n"},
      {"an empty list after a file", {"ring.in", "-f", "-"}, "", 0, "ring.in\t6\n", ""},
  };
  for (const auto& c : cases) {
    writeFile(dir.file("stdin"), c.list);
    const BatchRun batch = runBatch(dir, c.args, [&] {
      const int list = open(dir.file("stdin").c_str(), O_RDONLY);
      dup2(list, STDIN_FILENO);
    });
    EXPECT_EQ(batch.status, c.status) << c.name;
    EXPECT_EQ(batch.output, c.output) << c.name;
    EXPECT_EQ(batch.errors, c.errors) << c.name;
  }
}

TEST(PexolinBatchBinary, UsageErrorsHelpAndVersion) {
  TempDir dir;
  const std::vector<std::string> wrong[] = {
      {}, {"--jobs", "0", "a.in"}, {"--jobs"}, {"--bogus", "a.in"}, {"-j", "x", "a.in"},
  };
  for (const auto& args : wrong) {
    const BatchRun batch = runBatch(dir, args);
    EXPECT_EQ(batch.status, 64);
    EXPECT_EQ(batch.output, "");
    EXPECT_EQ(batch.errors.rfind("pexolin-batch: ", 0), 0u) << batch.errors;
    EXPECT_NE(batch.errors.find("\nusage: pexolin-batch [--jobs N]"), std::string::npos)
        << batch.errors;
  }
  const BatchRun help = runBatch(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("usage: pexolin-batch", 0), 0u);
  EXPECT_NE(help.output.find("--files-from LIST"), std::string::npos);
  EXPECT_EQ(help.errors, "");
  const BatchRun version = runBatch(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, std::string("pexolin-batch ") + PEXOLIN_VERSION + "\n");
  const BatchRun noList = runBatch(dir, {"--files-from", "no-such-list"});
  EXPECT_EQ(noList.status, 66);
  EXPECT_EQ(noList.output, "");
  EXPECT_EQ(noList.errors, "pexolin-batch: cannot read no-such-list: No such file or directory\n");
  EXPECT_EQ(snapshot(dir.path()), (std::map<std::string, std::string>{}));
}

// A name can hold any byte but NUL and "/": printed as it is, a TAB or a line
// end would split or forge a line, and an ESC would reach the terminal.
TEST(PexolinBatchBinary, AnOddNameIsPrintedQuotedOnItsOwnLine) {
  TempDir dir;
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"a.in\tok\nb.in", "\"a.in\\tok\\nb.in\""},
      {"cr\r.in", "\"cr\\r.in\""},
      {"\x1b]0;owned\x07.in", "\"\\x1B]0;owned\\x07.in\""},
      {"latin1-\xe9.in", "\"latin1-\\xE9.in\""},
      {"caf\xc3\xa9.in", "caf\xc3\xa9.in"},
  };
  std::vector<std::string> args;
  std::string expected;
  std::string checked;
  for (const auto& c : cases) {
    writeFile(dir.file(c.name.c_str()), kThreeNodes);
    args.push_back(c.name);
    expected += c.shown + "\t7\n";
    // No answer beside it: the FAIL line names the answer file, quoted too.
    const std::string answer = c.name.substr(0, c.name.size() - 3) + ".out";
    const std::string shownAnswer =
        c.shown.ends_with('"') ? c.shown.substr(0, c.shown.size() - 4) + ".out\"" : answer;
    checked += c.shown + "\tFAIL no " + shownAnswer + ", found 7\n";
  }
  const BatchRun batch = runBatch(dir, args);
  EXPECT_EQ(batch.status, 0);
  EXPECT_EQ(batch.output, expected);
  args.insert(args.begin(), "--check");
  const BatchRun check = runBatch(dir, args);
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.output, checked + "0 passed, 5 failed\n");
  // The same on standard error.
  const BatchRun list = runBatch(dir, {"--files-from", "no\x1b[2Jlist"});
  EXPECT_EQ(list.status, 66);
  EXPECT_EQ(list.errors,
            "pexolin-batch: cannot read \"no\\x1B[2Jlist\": No such file or directory\n");
  // And in a usage error, where an argument is told back.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--jobs", "\x1b[2J", "a.in"}, {"--\x1b[2J\n", "a.in"}}) {
    const BatchRun usage = runBatch(dir, args);
    EXPECT_EQ(usage.status, 64);
    EXPECT_NE(usage.errors.find("\\x1B[2J"), std::string::npos) << usage.errors;
    EXPECT_EQ(usage.errors.find('\x1b'), std::string::npos) << usage.errors;
  }
}

TEST(PexolinBatchBinary, AnOutputThatCannotBeWrittenEndsWith74) {
  TempDir dir;
  writeFile(dir.file("three.in"), kThreeNodes);
  const struct {
    const char* name;
    std::function<void()> output;
    std::string errors;
  } cases[] = {
      {"a full device",
       [] {
         const int full = open("/dev/full", O_WRONLY);
         dup2(full, STDOUT_FILENO);
       },
       "pexolin-batch: cannot write standard output: No space left on device\n"},
      // A reader that went away is the usual end of `| head`: no message.
      {"a pipe nobody reads",
       [] {
         int ends[2];
         if (pipe(ends) != 0) _exit(127);
         close(ends[0]);
         dup2(ends[1], STDOUT_FILENO);
       },
       ""},
  };
  for (const auto& c : cases) {
    const BatchRun batch = runBatch(dir, {"three.in", "three.in"}, c.output);
    EXPECT_EQ(batch.status, 74) << c.name;
    EXPECT_EQ(batch.errors, c.errors) << c.name;
  }
  // A help or a version that could not be written is no success either.
  for (const char* option : {"--help", "--version"}) {
    const BatchRun batch = runBatch(dir, {option}, cases[0].output);
    EXPECT_EQ(batch.status, 74) << option;
    EXPECT_EQ(batch.errors, cases[0].errors) << option;
  }
}

TEST(PexolinBatchBinary, AnUnreadableFileStopsAsInPexolin) {
  const std::optional<std::string> setpriv = []() -> std::optional<std::string> {
    for (const char* path : {"/usr/bin/setpriv", "/bin/setpriv"}) {
      if (access(path, X_OK) == 0) return path;
    }
    return std::nullopt;
  }();
  ASSERT_TRUE(setpriv) << "setpriv is needed to run as an unprivileged user";
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  writeFile(dir.file("closed.in"), kThreeNodes);
  writeFile(dir.file("open.in"), kThreeNodes);
  ASSERT_EQ(chmod(dir.file("closed.in").c_str(), 0), 0);
  ASSERT_EQ(chmod(dir.file("open.in").c_str(), 0644), 0);
  const Outcome outcome = run(dir, {*setpriv, "--reuid=65534", "--regid=65534", "--clear-groups",
                                    "--", PEXOLIN_BATCH_BINARY, "closed.in", "open.in"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.output, "closed.in\tRuntime error 005 at 0001:0001.\nopen.in\t7\n");
}

std::vector<pid_t> childrenOf(pid_t pid) {
  const std::string id = std::to_string(pid);
  std::istringstream list(readFile("/proc/" + id + "/task/" + id + "/children").value_or(""));
  std::vector<pid_t> children;
  for (pid_t child; list >> child;) children.push_back(child);
  return children;
}

// Asleep in an open. A process that a writer has just woken, but that has
// not run since, still shows the open as its system call; so does one that
// is stopped. Only the sleep tells that it really waits.
bool asleepIn(pid_t pid, long call) {
  const std::string proc = "/proc/" + std::to_string(pid);
  const std::optional<std::string> syscall = readFile(proc + "/syscall");
  if (!syscall || syscall->rfind(std::to_string(call) + " ", 0) != 0) return false;
  const std::string stat = readFile(proc + "/stat").value_or("");
  const size_t name = stat.rfind(')');
  return name != std::string::npos && stat.compare(name, 4, ") S ") == 0;
}

bool blockedInOpen(pid_t pid) { return asleepIn(pid, SYS_openat); }

// The threads of the process `pid`, its first (`pid` itself) among them.
std::vector<pid_t> threadsOf(pid_t pid) {
  std::vector<pid_t> threads;
  DIR* dir = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
  if (dir == nullptr) return threads;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') threads.push_back(static_cast<pid_t>(std::atoi(entry->d_name)));
  }
  closedir(dir);
  return threads;
}

// The thread of the program that waits in the open of the FIFO; 0 when none
// does within a few seconds. Two sightings in a row rule out a passing open
// of another file.
pid_t waitingInOpen(pid_t program) {
  for (int tries = 0; tries < 300; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (const pid_t pid : threadsOf(program)) {
      if (!blockedInOpen(pid)) continue;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (blockedInOpen(pid)) return pid;
    }
  }
  return 0;
}

// Waits for `child` to end, at most a few seconds; -1000 if it did not.
int endOf(pid_t child) {
  for (int tries = 0; tries < 500; ++tries) {
    int wait = 0;
    if (waitpid(child, &wait, WNOHANG) == child) {
      return WIFEXITED(wait) ? WEXITSTATUS(wait) : -WTERMSIG(wait);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return -1000;
}

std::string readAll(int fd) {
  std::string output;
  char buffer[256];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) output.append(buffer, n);
  close(fd);
  return output;
}

// Writes `bytes` to the FIFO at `path`, which `reader` waits to open, and
// closes it before `reader` may go on. A reader that has what it needs closes
// the FIFO without waiting for its end; were the writer still open then, the
// reader's next open would not wait, and would read no more than what is
// left. So `reader` is stopped from the writer's open to its close: until
// then it cannot leave the system call it is in, whether that is the open or
// a read that finds the FIFO empty.
bool feedFifo(const std::string& path, const std::string& bytes, pid_t reader) {
  if (reader <= 0) return false;
  for (int tries = 0; tries < 500; ++tries) {
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
      const bool stopped = kill(reader, SIGSTOP) == 0;
      const bool written =
          write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
      close(fd);
      kill(reader, SIGCONT);
      return stopped && written;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

struct Program {
  const char* name;
  std::vector<std::string> argv;
  std::string linesBefore;  // printed before the FIFO's turn
  std::string linesAfter;   // printed once the FIFO gave its network
  int breakStatus;          // as endOf() gives it
};

// pexolin ends a break with 255; the batch by the break itself, so that a
// shell loop around it stops too.
const Program kPrograms[] = {
    {"pexolin", {PEXOLIN_BINARY}, "", "", 255},
    {"pexolin-batch",
     {PEXOLIN_BATCH_BINARY, "--jobs", "1", "three.in", kInput, "three.in"},
     "three.in\t7\n",
     std::string(kInput) + "\t7\nthree.in\t7\n",
     -SIGINT},
};

TEST(PexolinBatchBinary, ABreakEndsBothProgramsWhileTheyWaitForAFifo) {
  // As a terminal sends it, to the whole process group; or to the program
  // alone, whose workers must then not outlive it.
  for (const bool wholeGroup : {true, false})
    for (const Program& program : kPrograms) {
      SCOPED_TRACE(std::string(program.name) + (wholeGroup ? ", whole group" : ", program alone"));
      TempDir dir;
      writeFile(dir.file("three.in"), kThreeNodes);
      ASSERT_EQ(mkfifo(dir.file(kInput).c_str(), 0644), 0);
      int outputEnd = -1;
      const pid_t child = start(dir, program.argv, &outputEnd, [] { setpgid(0, 0); });
      const pid_t waiting = waitingInOpen(child);
      ASSERT_NE(waiting, 0) << "nobody waited in the open of the FIFO";
      ASSERT_EQ(kill(wholeGroup ? -child : child, SIGINT), 0);
      EXPECT_EQ(endOf(child), program.breakStatus);
      EXPECT_EQ(readAll(outputEnd), program.linesBefore);
      EXPECT_FALSE(readFile(dir.file(kResult)));
      // The waiting worker is not left behind. Once it has ended it may stay a
      // zombie for a while, until the system reaps the orphan.
      bool ended = false;
      for (int tries = 0; tries < 500 && !ended; ++tries) {
        const std::string stat =
            readFile("/proc/" + std::to_string(waiting) + "/stat").value_or("");
        const size_t name = stat.rfind(')');
        ended = stat.empty() || (name != std::string::npos && stat.compare(name, 4, ") Z ") == 0);
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      EXPECT_TRUE(ended);
    }
}

// A reader that stalls must not keep a break from ending the batch, nor may
// the break cut a line in the pipe.
TEST(PexolinBatchBinary, ABreakEndsABatchThatWaitsForAStalledReader) {
  TempDir dir;
  std::string list;
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    // Lines of many lengths, so that the pipe fills at any place in a line.
    const std::string name = std::string(1 + i % 37, 'n') + ".in";
    if (i < 37) writeFile(dir.file(name.c_str()), kThreeNodes);
    list += name + "\n";
    expected += name + "\t7\n";
  }
  writeFile(dir.file("list"), list);
  ASSERT_GT(expected.size(), 1u << 18);
  int outputEnd = -1;
  const pid_t child =
      start(dir, {PEXOLIN_BATCH_BINARY, "--jobs", "2", "--files-from", "list"}, &outputEnd);
  bool stalled = false;
  for (int tries = 0; tries < 500 && !stalled; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stalled = asleepIn(child, SYS_write);
  }
  ASSERT_TRUE(stalled) << "the batch never waited for its reader";
  ASSERT_EQ(kill(child, SIGINT), 0);
  EXPECT_EQ(endOf(child), -SIGINT);
  const std::string output = readAll(outputEnd);
  EXPECT_FALSE(output.empty());
  EXPECT_TRUE(output.ends_with('\n'));
  EXPECT_LT(output.size(), expected.size());
  EXPECT_EQ(output, expected.substr(0, output.size()));
}

// Ctrl-C in a shell loop of batches ends the loop, as it ends a loop of any
// program that a break ends, and the progress line is erased first.
TEST(PexolinBatchBinary, CtrlCEndsAShellLoopAndErasesTheProgressLine) {
  TempDir dir;
  writeFile(dir.file("a.in"), kThreeNodes);
  // Enough files to be at work when the progress line is drawn.
  std::string list;
  for (int i = 0; i < 2000000; ++i) list += "a.in\n";
  writeFile(dir.file("list"), list);
  const std::string drawn = "pexolin-batch: ";
  const TerminalRun run = breakOnTerminal(
      dir.path(),
      "for i in 1 2; do '" PEXOLIN_BATCH_BINARY
      "' -f list > /dev/null; echo \"run $i ended\"; done",
      [&](const std::string& terminal) { return terminal.find(drawn) != std::string::npos; });
  EXPECT_EQ(run.status, 128 + SIGINT) << run.terminal;
  EXPECT_EQ(run.terminal.find("ended"), std::string::npos) << run.terminal;
  const size_t last = run.terminal.rfind(drawn);
  ASSERT_NE(last, std::string::npos) << run.terminal;
  EXPECT_NE(run.terminal.find("\r\x1b[K", last), std::string::npos) << run.terminal;
}

// A break leaves no temporary file of --record behind, whether the terminal
// sends it to every worker or it reaches the batch alone.
TEST(PexolinBatchBinary, ABreakLeavesNoTemporaryFile) {
  for (const bool wholeGroup : {true, false}) {
    SCOPED_TRACE(wholeGroup ? "whole group" : "batch alone");
    TempDir dir;
    std::string list;
    for (int i = 0; i < 100; ++i)
      writeFile(dir.file((std::to_string(i) + ".in").c_str()), kThreeNodes);
    for (int i = 0; i < 200000; ++i) list += std::to_string(i % 100) + ".in\n";
    writeFile(dir.file("list"), list);
    int outputEnd = -1;
    const pid_t child =
        start(dir, {PEXOLIN_BATCH_BINARY, "--jobs", "4", "--record", "--overwrite", "-f", "list"},
              &outputEnd, [] { setpgid(0, 0); });
    // Well into the answers.
    bool recording = false;
    for (int tries = 0; tries < 6000 && !recording; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      recording = std::filesystem::exists(dir.file("99.out"));
    }
    ASSERT_TRUE(recording);
    ASSERT_EQ(kill(wholeGroup ? -child : child, SIGINT), 0);
    EXPECT_EQ(endOf(child), -SIGINT);
    static_cast<void>(readAll(outputEnd));
    // The workers may end a moment after the batch.
    for (int tries = 0; tries < 500 && kill(-child, 0) == 0; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (const auto& [name, bytes] : snapshot(dir.path())) {
      EXPECT_TRUE(name.ends_with(".in") || name.ends_with(".out") || name == "list") << name;
    }
  }
}

TEST(PexolinBatchBinary, AnInheritedIgnoredBreakStaysIgnoredInBothPrograms) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    TempDir dir;
    writeFile(dir.file("three.in"), kThreeNodes);
    ASSERT_EQ(mkfifo(dir.file(kInput).c_str(), 0644), 0);
    int outputEnd = -1;
    const pid_t child = start(dir, program.argv, &outputEnd, [] {
      setpgid(0, 0);
      signal(SIGINT, SIG_IGN);
    });
    const pid_t firstReading = waitingInOpen(child);
    ASSERT_NE(firstReading, 0) << "nobody waited in the open of the FIFO";
    ASSERT_EQ(kill(-child, SIGINT), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(waitpid(child, nullptr, WNOHANG), 0) << "the break ended the run";
    // Both readings open the FIFO: it is fed twice, the second time only
    // once the first reading has closed it and the second waits.
    EXPECT_TRUE(feedFifo(dir.file(kInput), kThreeNodes, firstReading));
    const pid_t secondReading = waitingInOpen(child);
    EXPECT_NE(secondReading, 0) << "the second reading did not wait for the FIFO";
    EXPECT_TRUE(feedFifo(dir.file(kInput), kThreeNodes, secondReading));
    EXPECT_EQ(endOf(child), 0);
    EXPECT_EQ(readAll(outputEnd), program.linesBefore + program.linesAfter);
    if (program.linesBefore.empty()) {
      EXPECT_EQ(readFile(dir.file(kResult)), kThreeNodesAnswer);
    }
  }
}

// The processes below `pid`, at any depth.
std::vector<pid_t> descendantsOf(pid_t pid) {
  std::vector<pid_t> all = childrenOf(pid);
  for (size_t i = 0; i < all.size(); ++i) {
    for (const pid_t child : childrenOf(all[i])) all.push_back(child);
  }
  return all;
}

// Held by its tracer at the entry of an open.
bool heldInOpen(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  const std::optional<std::string> syscall = readFile(proc + "/syscall");
  if (!syscall || syscall->rfind(std::to_string(SYS_openat) + " ", 0) != 0) return false;
  const std::string stat = readFile(proc + "/stat").value_or("");
  const size_t name = stat.rfind(')');
  return name != std::string::npos && stat.compare(name, 4, ") t ") == 0;
}

// kThreeNodes with the pair 2-3 one dearer, and of the same size.
constexpr char kDearer[] = "3 2\r\n1 2 9 5\r\n2 3 3 5\r\n";

// strace holds each program's second open of the input while the input is
// rewritten in place with other bytes, its size the same and its time of
// change put back: the second reading of both must read the new bytes.
TEST(PexolinBatchBinary, AFileRewrittenInPlaceBetweenTheReadingsIsReadAnewAsInPexolin) {
  std::optional<std::string> strace;
  for (const char* path : {"/usr/bin/strace", "/bin/strace"}) {
    if (access(path, X_OK) == 0) strace = path;
  }
  ASSERT_TRUE(strace) << "strace is needed to hold the second open";
  const struct {
    const char* name;
    std::vector<std::string> argv;
  } programs[] = {
      {"pexolin", {PEXOLIN_BINARY}},
      {"pexolin-batch", {PEXOLIN_BATCH_BINARY, "--jobs", "1", kInput}},
  };
  std::string answers[2];
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(programs[i].name);
    TempDir dir;
    const std::string input = dir.file(kInput);
    writeFile(input, kThreeNodes);
    struct stat before = {};
    ASSERT_EQ(stat(input.c_str(), &before), 0);
    std::vector<std::string> argv = {
        *strace, "-f",           "-P", kInput,
        "-e",    "trace=openat", "-e", "inject=openat:delay_enter=2000000:when=2",
        "--"};
    argv.insert(argv.end(), programs[i].argv.begin(), programs[i].argv.end());
    int outputEnd = -1;
    const pid_t child = start(dir, argv, &outputEnd, [] {
      // The leak check of a sanitized binary traces it, which a traced
      // process cannot be: it would turn a normal end into status 1.
      const char* options = std::getenv("ASAN_OPTIONS");
      const std::string quiet = std::string(options != nullptr ? options : "") + ":detect_leaks=0";
      setenv("ASAN_OPTIONS", quiet.c_str(), 1);
    });
    // A traced process stops at the entry of every call, the first open
    // too, but only for a moment: the held open is the one that stays.
    int sightings = 0;
    for (int tries = 0; tries < 300 && sightings < 5; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(sightings > 0 ? 50 : 10));
      bool held = false;
      for (const pid_t process : descendantsOf(child)) {
        for (const pid_t pid : threadsOf(process)) held = held || heldInOpen(pid);
      }
      sightings = held ? sightings + 1 : 0;
    }
    EXPECT_EQ(sightings, 5) << "the second open was not held";
    writeFile(input, kDearer);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, input.c_str(), times, 0), 0);
    struct stat after = {};
    ASSERT_EQ(stat(input.c_str(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
    const Outcome outcome = finish(child, outputEnd, std::chrono::seconds(20));
    EXPECT_EQ(outcome.status, 0);
    answers[i] = i == 0 ? readFile(dir.file(kResult)).value_or("?") : outcome.output;
  }
  EXPECT_EQ(answers[0], "8\r\n");
  EXPECT_EQ(answers[1], std::string(kInput) + "\t8\n");
}

const std::string kBatch = PEXOLIN_BATCH_BINARY;

// Runs `command` with sh in `dir`, standard output and error kept apart.
BatchRun shellIn(const TempDir& dir, const std::string& command) {
  TempDir caught;
  const std::string out = caught.file("out"), err = caught.file("err");
  const int wait = std::system(
      ("cd '" + dir.path() + "' && (" + command + ") >'" + out + "' 2>'" + err + "'").c_str());
  return BatchRun{WIFEXITED(wait) ? WEXITSTATUS(wait) : -1, readFile(out).value_or(""),
                  readFile(err).value_or("")};
}

std::optional<std::string> setprivPath() {
  for (const char* path : {"/usr/bin/setpriv", "/bin/setpriv"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return std::nullopt;
}

// The paths of the tab lines of `output`, in order.
std::vector<std::string> pathsOf(const std::string& output) {
  std::vector<std::string> paths;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);)
    paths.push_back(line.substr(0, line.find('\t')));
  return paths;
}

// A directory is searched as a search tool does: its files that end in .in
// in any case, beneath it too, in byte order; a link to a file is taken and
// one to a directory is not walked into; what cannot be read is told and the
// rest is solved.
TEST(PexolinBatchBinary, ADirectoryIsSearchedForItsInputFiles) {
  const std::optional<std::string> setpriv = setprivPath();
  ASSERT_TRUE(setpriv) << "setpriv is needed to run as an unprivileged user";
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const BatchRun made = shellIn(
      dir,
      "mkdir -p d/sub/deeper d/other d/locked && "
      "printf '3 2\\r\\n1 2 9 5\\r\\n2 3 2 5\\r\\n' > d/a.in && cp d/a.in d/B.IN && "
      "cp d/a.in d/c.txt && cp d/a.in d/sub/d.in && cp d/a.in d/sub/deeper/e.In && "
      "cp d/a.in d/other/x.in && cp d/a.in d/locked/hidden.in && cp d/a.in d/sub-z.in && "
      "ln -s ../d/a.in d/link.in && ln -s other d/linked-dir && ln -s nowhere.in d/dangling.in "
      "&& chmod -R a+rX d && chmod 0 d/locked");
  ASSERT_EQ(made.status, 0) << made.errors;
  const auto batch = [&](std::vector<std::string> args) {
    args.insert(args.begin(),
                {*setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--", kBatch});
    TempDir errors;
    const std::string errorFile = errors.file("stderr");
    const Outcome outcome = run(dir, args, [&] {
      const int fd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, STDERR_FILENO);
      close(fd);
    });
    return BatchRun{outcome.status, outcome.output, readFile(errorFile).value_or("")};
  };
  const std::vector<std::string> found = {"d/B.IN",           "d/a.in",     "d/link.in",
                                          "d/other/x.in",     "d/sub-z.in", "d/sub/d.in",
                                          "d/sub/deeper/e.In"};
  const BatchRun walked = batch({"d"});
  EXPECT_EQ(walked.status, 66);
  EXPECT_EQ(pathsOf(walked.output), found) << walked.output;
  EXPECT_EQ(walked.output.find("\tRuntime error"), std::string::npos) << walked.output;
  EXPECT_EQ(walked.errors, "pexolin-batch: cannot read d/locked: Permission denied\n");
  // A trailing slash is not doubled; other endings, or every file.
  EXPECT_EQ(pathsOf(batch({"d/other/"}).output), std::vector<std::string>{"d/other/x.in"});
  EXPECT_EQ(pathsOf(batch({"--ext", "TXT", "d"}).output), std::vector<std::string>{"d/c.txt"});
  const BatchRun all = batch({"--all-files", "d/sub", "d/c.txt"});
  EXPECT_EQ(all.status, 0) << all.errors;
  EXPECT_EQ(pathsOf(all.output),
            (std::vector<std::string>{"d/sub/d.in", "d/sub/deeper/e.In", "d/c.txt"}));
  // A shard counts the files the walk gives; a list adds its own paths.
  const BatchRun shard = batch({"--shard", "1/2", "d/sub", "d/other"});
  EXPECT_EQ(pathsOf(shard.output), (std::vector<std::string>{"d/sub/deeper/e.In"}));
  writeFile(dir.file("list0"), std::string("d/c.txt\0", 8));
  chmod(dir.file("list0").c_str(), 0644);
  EXPECT_EQ(pathsOf(batch({"--null", "-f", "list0", "d/other"}).output),
            (std::vector<std::string>{"d/other/x.in", "d/c.txt"}));
  // Nothing to solve is a usage error.
  const BatchRun none = batch({"--ext", "dat", "d/sub"});
  EXPECT_EQ(none.status, 64);
  EXPECT_EQ(none.output, "");
  EXPECT_NE(none.errors.find("no input files"), std::string::npos) << none.errors;
  chmod(dir.file("d/locked").c_str(), 0755);
}

// Random inputs of every family (a few of them directories or missing),
// each set/NAME.in in `dir`, and a list of them in `dir`/list.
void placeRandomFiles(const TempDir& dir, int count, unsigned seed) {
  std::mt19937 random(seed);
  std::string list;
  for (int i = 0; i < count; ++i) {
    const std::string name = "set/" + std::to_string(i) + ".in";
    ASSERT_TRUE(placeRandomInput(static_cast<InputFamily>(i % kInputFamilies), random,
                                 dir.path() + "/" + name));
    list += name + "\n";
  }
  writeFile(dir.file("list"), list);
}

// --record writes what --check reads: pexolin's own bytes, the stored
// answers of the examples too; it keeps an answer already there, and a
// changed answer fails --check on that file alone.
TEST(PexolinBatchBinary, RecordWritesTheAnswersCheckReads) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file("set").c_str(), 0755), 0);
  placeRandomFiles(dir, 3000, 23);
  // Some of the files stop: a stop recorded is an answer written.
  const BatchRun recorded = runBatch(dir, {"--record", "-f", "list"});
  EXPECT_EQ(recorded.status, 0) << recorded.errors;
  EXPECT_NE(recorded.output.find("Runtime error"), std::string::npos);
  EXPECT_EQ(recorded.errors.find("cannot"), std::string::npos) << recorded.errors;
  const BatchRun checked = runBatch(dir, {"--check", "-f", "list"});
  EXPECT_EQ(checked.status, 0) << checked.output.substr(0, 500);
  EXPECT_TRUE(checked.output.ends_with("\n3000 passed, 0 failed\n"));
  // Nothing but the answers is left: no temporary file.
  size_t answers = 0;
  for (const auto& [name, bytes] : snapshot(dir.file("set"))) {
    EXPECT_TRUE(name.ends_with(".in") || name.ends_with(".in/") || name.ends_with(".out")) << name;
    answers += name.ends_with(".out");
  }
  EXPECT_EQ(answers, 3000u);
  // One answer changed: that file fails, and only that one.
  writeFile(dir.file("set/17.out"), "12345\r\n");
  const BatchRun changed = runBatch(dir, {"--check", "-f", "list"});
  EXPECT_EQ(changed.status, 1);
  std::istringstream lines(changed.output);
  std::vector<std::string> failures;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("\tFAIL") != std::string::npos) failures.push_back(line);
  }
  ASSERT_EQ(failures.size(), 1u) << changed.output.substr(0, 500);
  EXPECT_EQ(failures[0].rfind("set/17.in\tFAIL expected 12345, found ", 0), 0u) << failures[0];
  // An answer there stays unless --overwrite; the status says so.
  const BatchRun again = runBatch(dir, {"--record", "set/17.in", "set/18.in"});
  EXPECT_EQ(again.status, 73);
  EXPECT_EQ(again.errors,
            "pexolin-batch: set/17.out exists (--overwrite replaces it)\n"
            "pexolin-batch: set/18.out exists (--overwrite replaces it)\n");
  EXPECT_EQ(readFile(dir.file("set/17.out")), "12345\r\n");
  EXPECT_EQ(runBatch(dir, {"--record", "--overwrite", "set/17.in"}).errors, "");
  EXPECT_EQ(runBatch(dir, {"--check", "-f", "list"}).status, 0);
  // The examples' stored answers are pexolin's: recorded anew, they match.
  TempDir examples;
  for (const std::string& input : exampleInputs(PEXOLIN_EXAMPLES)) {
    const std::string name = input.substr(input.rfind('/') + 1);
    writeFile(examples.path() + "/" + name, *readFile(input));
  }
  EXPECT_EQ(runBatch(examples, {"--record", "."}).status, 0);
  // README's recipe as written, on a folder where a file stops.
  ASSERT_EQ(mkdir(examples.file("sets").c_str(), 0755), 0);
  writeFile(examples.file("sets/three.in"), kThreeNodes);
  writeFile(examples.file("sets/typo.in"), "3 1\r\n1 2 x 5\r\n");
  const BatchRun recipe =
      shellIn(examples, "'" + kBatch + "' --record sets/ && '" + kBatch + "' --check sets/");
  EXPECT_EQ(recipe.status, 0) << recipe.errors;
  EXPECT_EQ(recipe.output,
            "sets/three.in\t7\nsets/typo.in\tRuntime error 106 at 0001:000B.\n"
            "sets/three.in\tok\nsets/typo.in\tok\n2 passed, 0 failed\n");
  // --strict still fails a file with a warning, recorded or not.
  ASSERT_EQ(mkdir(examples.file("lf").c_str(), 0755), 0);
  writeFile(examples.file("lf/lf.in"), "2 1\n1 2 3 4\n");
  EXPECT_EQ(runBatch(examples, {"--record", "--strict", "lf/"}).status, 1);
  EXPECT_EQ(readFile(examples.file("lf/lf.out")), "Runtime error 201 at 0001:000C.\r\n");
  for (const std::string& input : exampleInputs(PEXOLIN_EXAMPLES)) {
    const std::string name =
        input.substr(input.rfind('/') + 1, input.size() - input.rfind('/') - 4);
    EXPECT_EQ(readFile(examples.path() + "/" + name + ".out"),
              readFile(std::string(PEXOLIN_EXAMPLES) + "/" + name + ".out"))
        << name;
  }
}

// A folder the batch may not write in: the answer is named, the rest goes on.
TEST(PexolinBatchBinary, RecordNamesAnAnswerItCannotWrite) {
  const std::optional<std::string> setpriv = setprivPath();
  ASSERT_TRUE(setpriv) << "setpriv is needed to run as an unprivileged user";
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(shellIn(dir,
                    "mkdir ro rw && printf '3 0\\r\\n' > ro/a.in && cp ro/a.in rw/b.in && "
                    "chmod 0555 ro && chmod 0777 rw && chmod a+r ro/a.in rw/b.in")
                .status,
            0);
  const Outcome outcome = run(dir, {*setpriv, "--reuid=65534", "--regid=65534", "--clear-groups",
                                    "--", kBatch, "--record", "ro/a.in", "rw/b.in"});
  EXPECT_EQ(outcome.status, 73);
  EXPECT_EQ(outcome.output, "ro/a.in\t0\nrw/b.in\t0\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("ro/a.out")));
  EXPECT_EQ(readFile(dir.file("rw/b.out")), "0\r\n");
  // In JSON, the file whose answer could not be written is no good one, so
  // that a filter for the bad ones finds it.
  const Outcome json =
      run(dir, {*setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--", kBatch,
                "--json", "--record", "--overwrite", "ro/a.in", "rw/b.in"});
  EXPECT_EQ(json.status, 73);
  std::istringstream lines(json.output);
  for (const bool written : {false, true}) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << json.output;
    const auto object = nlohmann::json::parse(line);
    EXPECT_EQ(object["recorded"], written) << line;
    EXPECT_EQ(object["good"], written) << line;
  }
  chmod(dir.file("ro").c_str(), 0755);
}

// Every line of `lines` against doc/pexolin-batch.schema.json, with
// python3-jsonschema as it is, offline: the schema needs no other file nor
// the network. "valid N" when all are. Its kinds of warnings are
// pexolin-explain's, checked here too.
std::string validated(const TempDir& dir, const std::string& lines) {
  writeFile(dir.file("lines.json"), lines);
  const BatchRun check = shellIn(
      dir, std::string("python3 -c 'import json, sys, jsonschema\n"
                       "doc = sys.argv[1]\n"
                       "batch = json.load(open(doc + \"/pexolin-batch.schema.json\"))\n"
                       "explain = json.load(open(doc + \"/pexolin-explain.schema.json\"))\n"
                       "assert batch[\"definitions\"][\"kind\"][\"enum\"] == "
                       "explain[\"definitions\"][\"kind\"][\"enum\"], \"the kinds differ\"\n"
                       "jsonschema.Draft7Validator.check_schema(batch)\n"
                       "v = jsonschema.Draft7Validator(batch)\n"
                       "lines = open(\"lines.json\").read().splitlines()\n"
                       "bad = [e.message for l in lines for e in v.iter_errors(json.loads(l))]\n"
                       "print(\"; \".join(bad) if bad else \"valid %d\" % len(lines))' '") +
               PEXOLIN_DOC + "'");
  std::string verdict = check.output + check.errors;
  while (!verdict.empty() && verdict.back() == '\n') verdict.pop_back();
  return verdict;
}

// --json: one object per file and line, with what the options add, valid
// against the schema; a path of any bytes stays one valid JSON string.
TEST(PexolinBatchBinary, JsonLinesFollowTheSchema) {
  TempDir dir;
  copyExamples(dir);
  writeFile(dir.file("lf.in"), "3 2\n1 2 9 5\n2 3 2 5\n");
  writeFile(dir.file("odd\t\x1b\xe9.in"), kThreeNodes);
  const std::vector<std::string> files = {"three-nodes.in", "lf.in", "missing.in",
                                          "odd\t\x1b\xe9.in"};
  std::string lines;
  size_t count = 0;
  for (const std::vector<std::string>& options : {std::vector<std::string>{"--json"},
                                                  {"--json", "--warnings"},
                                                  {"--json", "--check"},
                                                  {"--json", "--strict", "--check"}}) {
    std::vector<std::string> args = options;
    args.insert(args.end(), files.begin(), files.end());
    const BatchRun batch = runBatch(dir, args);
    EXPECT_EQ(batch.status, 1);
    lines += batch.output;
    std::istringstream each(batch.output);
    std::vector<nlohmann::json> objects;
    for (std::string line; std::getline(each, line); ++count) {
      objects.push_back(nlohmann::json::parse(line));
    }
    ASSERT_EQ(objects.size(), files.size()) << batch.output;
    EXPECT_EQ(objects[0]["answer"], "7");
    EXPECT_EQ(objects[1]["stop"]["message"], "Runtime error 201 at 0001:000C.");
    EXPECT_EQ(objects[1]["status"], 201);
    EXPECT_EQ(objects[2]["stop"]["location"], "0001:0001");
    EXPECT_EQ(objects[3]["path"], "odd\t\x1b\xc3\xa9.in");
    if (options.size() > 1 && options[1] == "--warnings") {
      EXPECT_EQ(objects[1]["warnings"], nlohmann::json::array({"lf-line-ends"}));
      EXPECT_EQ(objects[1]["stopCause"], "lf-line-ends");
    }
    if (options.back() == "--check") {
      EXPECT_EQ(objects[0]["check"]["passed"], true);
      EXPECT_EQ(objects[1]["check"]["verdict"],
                "FAIL no lf.out, found Runtime error 201 at 0001:000C.");
    }
  }
  const BatchRun recorded = runBatch(dir, {"--json", "--record", "lf.in", "ring.in"});
  EXPECT_EQ(recorded.status, 73);
  lines += recorded.output;
  count += 2;
  EXPECT_NE(recorded.output.find("\"recorded\":true"), std::string::npos) << recorded.output;
  EXPECT_NE(recorded.output.find("\"recordError\":\"ring.out exists (--overwrite replaces it)\""),
            std::string::npos)
      << recorded.output;
  EXPECT_EQ(validated(dir, lines), "valid " + std::to_string(count));
  EXPECT_NE(validated(dir,
                      "{\"version\":1,\"path\":\"a\",\"status\":0,\"answer\":\"7\","
                      "\"stop\":null,\"good\":true,\"warnings\":[\"lf\"]}\n"),
            "valid 1");
}

// When most files stop alike, a line on standard error says so and what
// usually causes it; with --warnings, which warning the files gave.
TEST(PexolinBatchBinary, AHintWhenMostFilesStopAlike) {
  const struct {
    const char* name;
    int lf, good;
    std::vector<std::string> options;
    std::string hint;  // empty: none
  } cases[] = {
      {"most stop",
       11,
       1,
       {},
       "pexolin-batch: 11 of 12 files stopped with Runtime error 201 at 0001:000C.; its usual "
       "causes: node 0 or a node above 100; a missing edge line reads as 0 0, as do the edge "
       "lines of a file whose lines end in LF alone. Run with --warnings, or pexolin-explain "
       "FILE, to see which it is.\n"},
      {"with warnings",
       11,
       1,
       {"--warnings"},
       "pexolin-batch: 11 of 12 files stopped with Runtime error 201 at 0001:000C., 11 of them "
       "with the warning lf-line-ends, which explains it: pexolin-explain FILE says how to mend "
       "it\n"},
      {"half", 6, 6, {}, ""},
      {"too few files", 9, 0, {}, ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::vector<std::string> args = c.options;
    for (int i = 0; i < c.lf + c.good; ++i) {
      const std::string name = std::to_string(i) + ".in";
      writeFile(dir.path() + "/" + name, i < c.lf ? "3 2\n1 2 9 5\n2 3 2 5\n" : kThreeNodes);
      args.push_back(name);
    }
    const BatchRun batch = runBatch(dir, args);
    EXPECT_EQ(batch.errors, c.hint) << c.name;
    EXPECT_EQ(std::count(batch.output.begin(), batch.output.end(), '\n'), c.lf + c.good);
  }
}

// Progress on a terminal (a pseudo terminal): once the run has lasted a
// second, drawn on one line, and erased at the end; never in a pipe unless
// asked for, never with --no-progress.
TEST(PexolinBatchBinary, ProgressOnATerminal) {
  TempDir dir;
  writeFile(dir.file("a.in"), kThreeNodes);
  const std::string erase = "\r\x1b[K";
  // The FIFO holds the batch for over a second; then it is fed for every
  // open, both readings', until the batch is done.
  const std::string feed =
      "rm -f f && mkfifo f && "
      "{ (trap '' PIPE; sleep 1.3; while :; do printf '3 0\\r\\n' > f; done) 2>/dev/null & } && "
      "feeder=$! && ";
  const std::string done = "; s=$?; kill $feeder; exit $s";
  const std::string batch = "'" + kBatch + "' -j1 ";
  const struct {
    const char* name;
    std::string command;
    bool shown;
  } cases[] = {
      {"a terminal", batch + "a.in f a.in > out", true},
      {"a terminal, --no-progress", batch + "--no-progress a.in f a.in > out", false},
      {"a pipe", batch + "a.in f a.in 2>&1 > out | cat", false},
      {"a pipe, --progress", batch + "--progress a.in f a.in 2>&1 > out | cat", true},
  };
  for (const auto& c : cases) {
    const TerminalRun run = runOnTerminal(dir.path(), feed + c.command + done, true);
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.terminal;
    EXPECT_EQ(readFile(dir.file("out")), "a.in\t7\nf\t0\na.in\t7\n") << c.name;
    const std::string& shown = run.terminal;
    EXPECT_EQ(shown.find("\rpexolin-batch: 2 of 3 files, ") != std::string::npos, c.shown)
        << c.name << ": " << shown;
    if (c.shown) {
      EXPECT_NE(shown.find(" files/s, "), std::string::npos) << c.name;
      EXPECT_TRUE(shown.ends_with(erase)) << c.name << ": " << shown;
    } else {
      EXPECT_EQ(shown, "") << c.name;
    }
  }
  // Lines for the same terminal clear the progress line first.
  const TerminalRun both = runOnTerminal(dir.path(), feed + batch + "a.in f a.in" + done, true);
  const size_t drawn = both.terminal.find("\rpexolin-batch: ");
  ASSERT_NE(drawn, std::string::npos) << both.terminal;
  EXPECT_NE(both.terminal.find(erase + "a.in\t7", drawn), std::string::npos) << both.terminal;
}

// Every option is told of in --help, in the manual page and in the guide.
TEST(PexolinBatchBinary, EveryOptionIsDocumented) {
  TempDir dir;
  const std::string help = runBatch(dir, {"--help"}).output;
  const std::string manual = readFile(std::string(PEXOLIN_DOC) + "/pexolin-batch.1").value_or("");
  const std::string guide = readFile(std::string(PEXOLIN_DOC) + "/batch.md").value_or("");
  for (const std::string option :
       {"--jobs", "--check", "--warnings", "--strict", "--null", "--shard", "--files-from",
        "--record", "--overwrite", "--json", "--ext", "--all-files", "--progress", "--no-progress",
        "--quiet"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
    std::string escaped;  // as roff writes a dash
    for (const char c : option) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(manual.find(escaped), std::string::npos) << option;
    EXPECT_NE(guide.find("`" + option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace pexolin
