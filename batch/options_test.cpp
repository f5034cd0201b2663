/*
 * Feeds argument lists to parseCommandLine through the helper parse and compares the action, the
 * options and the exact error text that come back. Further tests hold kHelp, the manual page and
 * the guide against the option table, the limits and the exit statuses, so an option or status
 * added to the code alone fails here. For these, readDoc loads a page, sectionOf cuts out one
 * section, and tagsOf reduces its tags to bare words that can be compared with the table's.
 */
#include "batch/options.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "batch/exit_status.h"

namespace pexolin::batch {
namespace {

// Puts the program's name first, as parseCommandLine expects, and only then takes pointers, since
// the insertion moves the strings. The pointers are good until args dies on return; the result
// outlives them because it holds strings of its own. The closing null is not counted in argc, as
// in main.
CommandLine parse(std::vector<std::string> args) {
  args.insert(args.begin(), "pexolin-batch");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return parseCommandLine(static_cast<int>(args.size()), argv.data());
}

// The cases cover an argument given as the next word, after "=", or joined to a short letter, and
// options standing between files. Jobs of 0 means that --jobs was not given. The cases with only
// --files-from show that a list makes a run without any FILE.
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
  // The last case is the upper limit of both numbers: N equal to kMaxShards and K one less.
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
  // Without --shard the defaults are shard 0 of 1, which takes files 0, 1, 2 and so on: the whole
  // list.
  const CommandLine whole = parse({"a.in"});
  EXPECT_EQ(whole.options.shard, 0u);
  EXPECT_EQ(whole.options.shards, 1u);
}

TEST(Options, HelpAndVersionWinOverTheRest) {
  EXPECT_EQ(parse({"--help"}).action, Action::Help);
  // On its own --bogus would be a usage error, as would --jobs 0 below, so these cases show that
  // words after -h or -V no longer count.
  EXPECT_EQ(parse({"a.in", "-h", "--bogus"}).action, Action::Help);
  EXPECT_EQ(parse({"--version"}).action, Action::Version);
  EXPECT_EQ(parse({"-V", "--jobs", "0"}).action, Action::Version);
}

TEST(Options, UsageErrorsSayWhatWasWrong) {
  // The numbers sit just past the limits: 0 and 1025 for jobs, K equal to N, and N one above
  // kMaxShards. "--jobs=" gives an empty argument, which the handler refuses, while "--jobs" as
  // the last word has none and gets the other message. "-cx" is read letter by letter, so only the
  // x is named. The messages are compared whole, so a change of wording in the table must be made
  // here too.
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

// An unknown option is named as it was written, escaped: a short letter on
// its own, a long option with the value it was given.
TEST(Options, UnknownOptionsAreNamedAsWritten) {
  // A value on an option that takes none makes the whole word unknown, so the message keeps "=x".
  // In "-xh" the bad letter comes before the h, so help does not win.
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"-\x1b", "a.in"}, "unknown option '-\\x1B'"},
      {{"--json=x", "a.in"}, "unknown option '--json=x'"},
      {{"--check=1", "a.in"}, "unknown option '--check=1'"},
      {{"-xh"}, "unknown option '-x'"},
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
  // The semicolon ties the match to the end of the number, so a help text saying 10240 would not
  // pass for 1024.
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
  // With no option given, the walk keeps its ".in" and progress is left to the terminal test.
  const CommandLine plain = parse({"dir"});
  EXPECT_EQ(plain.options.walk.endings, std::vector<std::string>{".in"});
  EXPECT_FALSE(plain.options.walk.allFiles);
  EXPECT_EQ(plain.options.progress, Options::Progress::Auto);
  // The endings given replace ".in" rather than join it. "txt" gains its dot, and ".DAT" keeps its
  // case, as the parser leaves case to the matching.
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
  // Both options are accepted together, and the later one decides.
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

// PEXOLIN_DOC must be defined by the build as the directory of the documents. A file that cannot
// be opened gives an empty string, which the callers' checks for content then report.
std::string readDoc(const std::string& name) {
  std::ifstream file(std::string(PEXOLIN_DOC) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The lines of the manual page's section `name`, up to the next one.
std::vector<std::string> sectionOf(const std::string& page, const std::string& name) {
  std::vector<std::string> lines;
  std::istringstream text(page);
  bool in = false;
  for (std::string line; std::getline(text, line);) {
    if (line.starts_with(".SH ")) {
      in = line == ".SH " + name;
      // Skips the heading itself, so that it is not among the lines returned. Any other .SH line
      // has just set in to false, which ends the section.
      continue;
    }
    if (in) lines.push_back(line);
  }
  return lines;
}

// The tag lines of a section's .TP items, without roff's fonts, quotes,
// escaped dashes and spaces: ".BR \-j ", " \-\-jobs " \fIN\fR"" is "-j,--jobsN".
std::vector<std::string> tagsOf(const std::vector<std::string>& lines) {
  std::vector<std::string> tags;
  // The tag is the line after .TP, so the loop stops one line early and a .TP at the very end is
  // passed over. Written as i + 1 < size, the test also holds for an empty list, where size - 1
  // would wrap round.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] != ".TP") continue;
    // The font macro must go first, as its pattern needs the space behind it, which the last step
    // removes. In the example above, this leaves the words from \-j on, the next step turns each
    // \- into a dash, and the last drops the \f fonts, quotes and spaces.
    std::string tag = std::regex_replace(lines[i + 1], std::regex(R"(^\.(BR|BI|IR|B|I) )"), "");
    tag = std::regex_replace(tag, std::regex(R"(\\-)"), "-");
    tag = std::regex_replace(tag, std::regex(R"(\\f[BIRP]|[" ])"), "");
    tags.push_back(tag);
  }
  return tags;
}

TEST(Options, TheManualPageListsTheTablesOptionsInItsOrder) {
  const std::vector<std::string> lines = sectionOf(readDoc("pexolin-batch.1"), "OPTIONS");
  ASSERT_FALSE(lines.empty());
  std::vector<std::string> expected;
  for (const OptionSpelling& spelling : optionSpellings()) {
    std::string tag = optionTag(spelling);
    // tagsOf drops all spaces, so they must go here too before the two can be equal.
    std::erase(tag, ' ');
    expected.push_back(tag);
  }
  // Comparing whole vectors catches a missing option, an extra one and a wrong order alike.
  EXPECT_EQ(tagsOf(lines), expected);
  // --help shows every row with its words.
  for (const OptionSpelling& spelling : optionSpellings()) {
    EXPECT_NE(kHelp.find(optionTag(spelling)), std::string::npos) << spelling.longName;
    // Only the first line of the words is looked for. When they have no line end, find gives npos
    // and substr takes them whole.
    const std::string firstLine = spelling.help.substr(0, spelling.help.find('\n'));
    EXPECT_NE(kHelp.find(firstLine), std::string::npos) << firstLine;
  }
}

TEST(Options, TheManualPageAndTheGuideGiveEveryExitStatusAndNoOther) {
  std::vector<std::string> expected;
  for (const ExitStatusText& status : kExitStatuses)
    expected.push_back(std::to_string(status.status));
  EXPECT_EQ(tagsOf(sectionOf(readDoc("pexolin-batch.1"), "EXIT STATUS")), expected);
  // The guide's table of the batch's statuses, under its heading; a break
  // ends the batch by the signal, which the table's last row tells, with no
  // number of its own.
  const std::string guide = readDoc("batch.md");
  const size_t heading = guide.find("## Exit status\n\n| status | when |");
  ASSERT_NE(heading, std::string::npos);
  std::istringstream table(guide.substr(heading));
  std::vector<std::string> listed;
  std::string line;
  // Passes over the heading, the blank line, the column titles and the rule beneath them, so the
  // next line read is the first status row.
  for (int skip = 0; skip < 4; ++skip) std::getline(table, line);
  // The row for a break has no digit there and ends the loop. Reading line[2] is valid even for a
  // line of just "| ", since a string's index may equal its size and then gives a NUL.
  while (std::getline(table, line) && line.starts_with("| ") && std::isdigit(line[2]) != 0) {
    // In "| 2 | ..." the next space is at index 3, so 3 - 2 = 1 character is taken: "2".
    listed.push_back(line.substr(2, line.find(' ', 2) - 2));
  }
  EXPECT_EQ(listed, expected);
  // --help names each status once.
  for (const ExitStatusText& status : kExitStatuses) {
    // White space or the start of the text must come before the number, and white space after it,
    // so a 2 inside 12 or 24 does not count.
    const std::regex named("(^|\\s)" + std::to_string(status.status) + "\\s");
    EXPECT_TRUE(std::regex_search(kHelp, named)) << status.status;
  }
}

}  // namespace
}  // namespace pexolin::batch
