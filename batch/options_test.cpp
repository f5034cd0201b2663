#include "batch/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pexolin::batch {
namespace {

CommandLine parse(std::vector<std::string> args) {
  args.insert(args.begin(), "pexolin-batch");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return parseCommandLine(static_cast<int>(args.size()), argv.data());
}

TEST(Options, RunsTakeFilesListsJobsAndCheck) {
  const struct {
    std::vector<std::string> args;
    int jobs;
    bool check;
    std::vector<std::string> lists, files;
  } cases[] = {
      {{"a.in"}, 0, false, {}, {"a.in"}},
      {{"--jobs", "3", "a.in", "b.in"}, 3, false, {}, {"a.in", "b.in"}},
      {{"-j7", "a.in"}, 7, false, {}, {"a.in"}},
      {{"--jobs=1024", "a.in"}, 1024, false, {}, {"a.in"}},
      {{"a.in", "--check", "b.in"}, 0, true, {}, {"a.in", "b.in"}},
      {{"--files-from", "list", "-f", "-"}, 0, false, {"list", "-"}, {}},
      {{"--files-from=list", "a.in"}, 0, false, {"list"}, {"a.in"}},
      // After "--" a name that looks like an option is a file.
      {{"--", "--check", "-j"}, 0, false, {}, {"--check", "-j"}},
  };
  for (const auto& c : cases) {
    const CommandLine line = parse(c.args);
    SCOPED_TRACE(c.args.front());
    ASSERT_EQ(line.action, Action::Run) << line.error;
    EXPECT_EQ(line.options.jobs, c.jobs);
    EXPECT_EQ(line.options.check, c.check);
    EXPECT_EQ(line.options.lists, c.lists);
    EXPECT_EQ(line.options.files, c.files);
  }
}

TEST(Options, ShardsCountFromZero) {
  const struct {
    std::string arg;
    size_t shard, shards;
  } cases[] = {
      {"0/1", 0, 1}, {"0/4", 0, 4}, {"3/4", 3, 4}, {"999999999/1000000000", 999999999, 1000000000}};
  for (const auto& c : cases) {
    const CommandLine line = parse({"--shard", c.arg, "a.in"});
    ASSERT_EQ(line.action, Action::Run) << c.arg << ": " << line.error;
    EXPECT_EQ(line.options.shard, c.shard) << c.arg;
    EXPECT_EQ(line.options.shards, c.shards) << c.arg;
  }
  const CommandLine whole = parse({"a.in"});
  EXPECT_EQ(whole.options.shard, 0u);
  EXPECT_EQ(whole.options.shards, 1u);
}

TEST(Options, HelpAndVersionWinOverTheRest) {
  EXPECT_EQ(parse({"--help"}).action, Action::Help);
  EXPECT_EQ(parse({"a.in", "-h", "--bogus"}).action, Action::Help);
  EXPECT_EQ(parse({"--version"}).action, Action::Version);
  EXPECT_EQ(parse({"-V", "--jobs", "0"}).action, Action::Version);
}

TEST(Options, UsageErrorsSayWhatWasWrong) {
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{}, "no input files"},
      {{"--check"}, "no input files"},
      {{"--jobs", "0", "a.in"}, "--jobs takes a whole number from 1 to 1024, not '0'"},
      {{"--jobs", "1025", "a.in"}, "--jobs takes a whole number from 1 to 1024, not '1025'"},
      {{"-j", "2x", "a.in"}, "--jobs takes a whole number from 1 to 1024, not '2x'"},
      {{"--jobs=", "a.in"}, "--jobs takes a whole number from 1 to 1024, not ''"},
      {{"-j", "-3", "a.in"}, "--jobs takes a whole number from 1 to 1024, not '-3'"},
      {{"a.in", "--jobs"}, "--jobs needs an argument"},
      {{"a.in", "--files-from"}, "--files-from needs an argument"},
      {{"--bogus", "a.in"}, "unknown option '--bogus'"},
      {{"-cx", "a.in"}, "unknown option '-x'"},
      {{"--shard", "3/3", "a.in"}, "--shard takes K/N with 0 <= K < N, not '3/3'"},
      {{"--shard", "0/0", "a.in"}, "--shard takes K/N with 0 <= K < N, not '0/0'"},
      {{"--shard", "-1/4", "a.in"}, "--shard takes K/N with 0 <= K < N, not '-1/4'"},
      {{"--shard", "1/", "a.in"}, "--shard takes K/N with 0 <= K < N, not '1/'"},
      {{"--shard", "/4", "a.in"}, "--shard takes K/N with 0 <= K < N, not '/4'"},
      {{"--shard", "1", "a.in"}, "--shard takes K/N with 0 <= K < N, not '1'"},
      {{"--shard", "1/4x", "a.in"}, "--shard takes K/N with 0 <= K < N, not '1/4x'"},
      {{"--shard", "0/1000000001", "a.in"},
       "--shard takes K/N with 0 <= K < N, not '0/1000000001'"},
      {{"a.in", "--shard"}, "--shard needs an argument"},
      // No control byte of an argument reaches the terminal.
      {{"--jobs", "\x1b[2J", "a.in"}, "--jobs takes a whole number from 1 to 1024, not '\\x1B[2J'"},
      {{"--\x1b[2J", "a.in"}, "unknown option '--\\x1B[2J'"},
  };
  for (const auto& c : cases) {
    const CommandLine line = parse(c.args);
    EXPECT_EQ(line.action, Action::UsageError) << c.error;
    EXPECT_EQ(line.error, c.error);
  }
}

// The help states the limits the code keeps to.
TEST(Options, HelpStatesTheLimits) {
  const std::string help = kHelp;
  EXPECT_NE(help.find("1 to " + std::to_string(kMaxJobs) + ";"), std::string::npos) << help;
  EXPECT_NE(help.find("at least " + std::to_string(kHintFiles) + " files"), std::string::npos)
      << help;
}

}  // namespace
}  // namespace pexolin::batch

namespace pexolin::batch {
namespace {

// The options of a walk, of --record and of the output, and the pairs that
// cannot go together.
TEST(Options, WalkRecordJsonAndProgress) {
  const CommandLine plain = parse({"dir"});
  EXPECT_EQ(plain.options.walk.endings, std::vector<std::string>{".in"});
  EXPECT_FALSE(plain.options.walk.allFiles);
  EXPECT_EQ(plain.options.progress, Options::Progress::Auto);
  const CommandLine ext = parse({"--ext", "txt", "--ext=.DAT", "dir"});
  ASSERT_EQ(ext.action, Action::Run) << ext.error;
  EXPECT_EQ(ext.options.walk.endings, (std::vector<std::string>{".txt", ".DAT"}));
  const CommandLine all = parse({"--all-files", "--record", "--overwrite", "--json", "dir"});
  ASSERT_EQ(all.action, Action::Run) << all.error;
  EXPECT_TRUE(all.options.walk.allFiles);
  EXPECT_TRUE(all.options.record);
  EXPECT_TRUE(all.options.overwrite);
  EXPECT_TRUE(all.options.json);
  EXPECT_EQ(parse({"--progress", "a"}).options.progress, Options::Progress::On);
  EXPECT_EQ(parse({"--progress", "--no-progress", "a"}).options.progress, Options::Progress::Off);
  const struct {
    std::vector<std::string> args;
    std::string error;
  } wrong[] = {
      {{"--record", "--check", "a"}, "--record writes the answers --check reads: give one of them"},
      {{"--overwrite", "a"}, "--overwrite needs --record"},
      {{"--ext", "in", "--all-files", "a"}, "--ext and --all-files exclude each other: give one"},
      {{"--ext", ".", "a"}, "--ext takes a file name ending, not '.'"},
      {{"--ext", "a/b", "a"}, "--ext takes a file name ending, not 'a/b'"},
  };
  for (const auto& c : wrong) {
    const CommandLine line = parse(c.args);
    EXPECT_EQ(line.action, Action::UsageError) << c.error;
    EXPECT_EQ(line.error, c.error);
  }
}

}  // namespace
}  // namespace pexolin::batch
