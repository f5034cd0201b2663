/*
 * Runs short command lines through parseOptions with a table of its own, and compares the options
 * applied, the operands left over and the usage error. The rows' apply functions only log
 * themselves to the line, so the order and repeats of options show up in the result. parse builds
 * a new argv and a new line for each case, which leaves getopt's global state as the one thing the
 * passes share. The same rows then serve to check the tags and the help list.
 */
#include "host/option_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pexolin {
namespace {

// A small program's command line: what each option did, in order.
struct Line {
  std::vector<std::string> applied;
};

// The empty string it returns is a row's "no error", so the pass goes on.
std::string note(Line& line, const std::string& what) {
  line.applied.push_back(what);
  return {};
}

const OptionRow<Line> kRows[] = {
    {{"all", 'a', Takes::Nothing, nullptr, "every one"},
     [](Line& line, const char*) { return note(line, "all"); }},
    {{"name", 'n', Takes::Argument, "N", "the name"},
     [](Line& line, const char* name) -> std::string {
       // A literal here and a std::string below: the lambda has to name its return type.
       if (std::string(name) == "bad") return "--name takes no bad";
       return note(line, "name=" + std::string(name));
     }},
    {{"null", 0, Takes::Nothing, nullptr, "a long option that shares its start with --name"},
     [](Line& line, const char*) { return note(line, "null"); }},
    {{"color", 0, Takes::OptionalArgument, "WHEN", "when to colour:\nauto, always or never"},
     [](Line& line, const char* when) {
       // A bare --color gives nullptr, which must not reach std::string; "--color=" gives an empty
       // argument and logs "color=".
       return note(line, when == nullptr ? "color" : "color=" + std::string(when));
     }},
    {{"stop", 0, Takes::Operands, "NNN SSSS:OOOO", "its words are operands"},
     [](Line& line, const char*) { return note(line, "stop"); }},
    {{"help", 'h', Takes::Nothing, nullptr, "this text"},
     [](Line& line, const char*) { return note(line, "help"); },
     true},
};

constexpr OptionErrors kErrors = {[](const std::string& option) { return "unknown " + option; },
                                  [](const std::string& option) { return "missing " + option; }};

struct Parsed {
  std::string error;
  std::vector<std::string> applied, operands;
};

Parsed parse(std::vector<std::string> args) {
  args.insert(args.begin(), "program");
  std::vector<char*> argv;
  // Pointers are taken only once the program's name is in, as the insertion may move the strings.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  Line line;
  Parsed parsed;
  // Line is deduced from `line` alone, so the fixed-size span may convert to the parameter's type.
  parsed.error = parseOptions(static_cast<int>(args.size()), argv.data(), std::span(kRows), kErrors,
                              line, parsed.operands);
  parsed.applied = line.applied;
  return parsed;
}

// In a cluster, n takes the rest of its word or else the next one: "-nt" gives "t", and "-an"
// before "s" applies all, then gives "s".
TEST(OptionTable, ParsesOptionsAmongTheOperandsInOrder) {
  const struct {
    std::vector<std::string> args, applied, operands;
  } cases[] = {
      {{}, {}, {}},
      {{"x", "-a", "y", "--all"}, {"all", "all"}, {"x", "y"}},
      {{"--name", "v", "--name=w", "-n", "u", "-nt", "-an", "s"},
       {"name=v", "name=w", "name=u", "name=t", "all", "name=s"},
       {}},
      // An optional argument is only ever given with "=".
      {{"--color", "never", "--color=always", "--color="},
       {"color", "color=always", "color="},
       {"never"}},
      // Unique starts of long names stand for them.
      {{"--al", "--col=auto", "--nu"}, {"all", "color=auto", "null"}, {}},
      // The words after --stop are the program's to read.
      {{"--stop", "201", "0001:000C"}, {"stop"}, {"201", "0001:000C"}},
      {{"a", "--", "--all", "-h"}, {}, {"a", "--all", "-h"}},
      {{"-", "-a"}, {"all"}, {"-"}},
  };
  for (const auto& c : cases) {
    const Parsed parsed = parse(c.args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.applied, c.applied);
    EXPECT_EQ(parsed.operands, c.operands);
  }
}

TEST(OptionTable, ALastOptionWinsOverWhatFollowsIt) {
  // Both words after -h would be errors, but parseOptions returns at a last row before it asks for
  // the next option, and so before it collects "x" as an operand.
  const Parsed help = parse({"x", "-a", "-h", "--bogus", "--name"});
  EXPECT_EQ(help.error, "");
  EXPECT_EQ(help.applied, (std::vector<std::string>{"all", "help"}));
  EXPECT_TRUE(help.operands.empty());
  // What comes before it is read, errors too.
  EXPECT_EQ(parse({"--bogus", "-h"}).error, "unknown --bogus");
  EXPECT_EQ(parse({"-ah"}).applied, (std::vector<std::string>{"all", "help"}));
}

// An unknown letter is named from optopt, one byte only, hence the cut UTF-8 letter. Other errors
// name the whole word: "--all=1" leaves the known 'a' in optopt, and "--null=1" leaves 256 + 2 =
// 258, past any byte.
TEST(OptionTable, UsageErrorsNameTheOptionAsWritten) {
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--bogus"}, "unknown --bogus"},
      {{"x", "--bogus=1", "-a"}, "unknown --bogus=1"},
      {{"-x"}, "unknown -x"},
      // A letter amid others names itself, not the word before it.
      {{"y", "-ax"}, "unknown -x"},
      {{"y", "-xh"}, "unknown -x"},
      {{"-\xC3\xA9"}, "unknown -\xC3"},
      // An option that takes nothing, given a value.
      {{"--all=1"}, "unknown --all=1"},
      {{"--help=1"}, "unknown --help=1"},
      {{"--null=1"}, "unknown --null=1"},
      // A start that two long names share.
      {{"--n", "v"}, "unknown --n"},
      {{"--name"}, "missing --name"},
      {{"a", "-n"}, "missing -n"},
      {{"-an"}, "missing -an"},
      // A row's own error ends the pass.
      {{"--name", "bad", "--bogus"}, "--name takes no bad"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = parse(c.args);
    EXPECT_EQ(parsed.error, c.error) << testing::PrintToString(c.args);
    // Operands such as "x" are dropped too, since they are filled in only when the pass ends
    // without an error.
    EXPECT_TRUE(parsed.operands.empty()) << testing::PrintToString(c.args);
  }
  // Every pass starts over: an error leaves nothing behind for the next.
  EXPECT_EQ(parse({"-a", "z"}).operands, std::vector<std::string>{"z"});
}

TEST(OptionTable, TagsAndTheHelpListShowEachRow) {
  const std::vector<OptionSpelling> spellings = spellingsOf<Line>(kRows);
  std::vector<std::string> tags;
  for (const OptionSpelling& spelling : spellings) tags.push_back(optionTag(spelling));
  EXPECT_EQ(tags, (std::vector<std::string>{"-a, --all", "-n, --name N", "--null", "--color[=WHEN]",
                                            "--stop NNN SSSS:OOOO", "-h, --help"}));
  // The words start after 25 characters. The --stop tag has 20, and with six spaces before it
  // makes 26, so a single space follows it.
  const std::string aligned = optionList(spellings, true);
  EXPECT_EQ(aligned,
            "  -a, --all              every one\n"
            "  -n, --name N           the name\n"
            "      --null             a long option that shares its start with --name\n"
            "      --color[=WHEN]     when to colour:\n"
            "                         auto, always or never\n"
            "      --stop NNN SSSS:OOOO its words are operands\n"
            "  -h, --help             this text\n");
  // With two spaces before it the --stop tag ends at 22, and three more bring its words into line.
  const std::string plain = optionList(spellings, false);
  EXPECT_NE(plain.find("\n  --null                 a long"), std::string::npos) << plain;
  EXPECT_NE(plain.find("\n  --stop NNN SSSS:OOOO   its"), std::string::npos) << plain;
}

}  // namespace
}  // namespace pexolin
