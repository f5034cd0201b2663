// A companion's options as one table over getopt_long. Each row spells an
// option, gives its words for --help and applies it to the program's own
// command line; the engine here parses argv by the rows, tags the options
// and lists them for --help. Each program keeps its rows, its usage and help
// prose, its checks between options and its exit statuses.
#ifndef PEXOLIN_HOST_OPTION_TABLE_H_
#define PEXOLIN_HOST_OPTION_TABLE_H_

#include <getopt.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace pexolin {

// What follows an option.
enum class Takes : uint8_t {
  Nothing,
  Argument,          // --jobs N, --jobs=N, -j N or -jN
  OptionalArgument,  // --color alone, or --color=WHEN
  Operands,          // words the program reads from the operands: --stop NNN SSSS:OOOO
};

// How an option is written, and its words in --help.
struct OptionSpelling {
  const char* longName;  // without the "--"
  char shortName;        // 0 for none
  Takes takes;
  const char* argument;  // the argument's name in --help, nullptr with Takes::Nothing
  std::string help;      // LF where --help breaks the line
};

// "-j, --jobs N", "--color[=WHEN]": an option as --help and the manual pages
// show it.
std::string optionTag(const OptionSpelling& spelling);

// The --help lines of the options, in order: two spaces and the tag (six
// spaces before a tag without a short name when `alignLongNames`, so that
// the long names line up), then the words from the 26th column, or one
// space past a longer tag; each further line of the words starts in the
// 26th column too.
std::string optionList(std::span<const OptionSpelling> spellings, bool alignLongNames);

// A program's words for what getopt finds wrong, given the option as
// written ("--bogus", "-x", "--json=x" for an option that takes nothing).
struct OptionErrors {
  std::string (*unknown)(const std::string& option);
  std::string (*missingArgument)(const std::string& option);
};

// One pass of getopt_long over argv (argv[0] is the program), which it may
// reorder: options may come before, between and after the operands, and
// "--" ends them. One reader at a time per process, as getopt's state is
// global.
class OptionReader {
 public:
  OptionReader(int argc, char** argv, std::span<const OptionSpelling> spellings,
               const OptionErrors& errors);

  // The next option's row in `spellings`, its argument in argument(); or -1
  // once the options end, or on a usage error (error()).
  int next();
  // The argument of the option next() gave, or nullptr for none.
  const char* argument() const { return argument_; }
  // The usage error that ended the pass, in the program's words, or empty.
  const std::string& error() const { return error_; }
  // The words after the options, in order, once next() gave -1.
  std::vector<std::string> operands() const;

 private:
  int argc_;
  char** argv_;
  OptionErrors errors_;
  std::vector<int> codes_;  // the value getopt_long gives each row
  // ':' first: a missing argument is told apart from an unknown option, and
  // getopt itself prints nothing.
  std::string shortOptions_ = ":";
  std::vector<option> longOptions_;
  const char* argument_ = nullptr;
  std::string error_;
};

// One row of a program's table: an option, and what it does to `Line`, the
// program's command line.
template <class Line>
struct OptionRow {
  OptionSpelling spelling;
  // Applies the option with its argument (nullptr for none): returns the
  // usage error, or empty.
  std::string (*apply)(Line& line, const char* argument);
  // No word after this option is read: help and version win over the rest.
  bool last = false;
};

// The rows' spellings, in the rows' order.
// The apply functions of the common rows: one that asks for `action` (help,
// version...), and one that only sets the line's `flag`. `Line` is deduced
// from the row they are put in.
template <auto action, class Line>
std::string act(Line& line, const char* /*argument*/) {
  line.action = action;
  return {};
}
template <auto flag, class Line>
std::string set(Line& line, const char* /*argument*/) {
  line.*flag = true;
  return {};
}

template <class Line>
std::vector<OptionSpelling> spellingsOf(std::span<const OptionRow<Line>> rows) {
  std::vector<OptionSpelling> spellings;
  for (const OptionRow<Line>& row : rows) spellings.push_back(row.spelling);
  return spellings;
}

// Parses argv (argv[0] is the program) by `rows` into `line`, applying each
// option in turn, and puts the operands in `operands` (none after a last
// row). Returns the first usage error, or empty.
template <class Line>
std::string parseOptions(int argc, char** argv,
                         std::span<const OptionRow<std::type_identity_t<Line>>> rows,
                         const OptionErrors& errors, Line& line,
                         std::vector<std::string>& operands) {
  const std::vector<OptionSpelling> spellings = spellingsOf<Line>(rows);
  OptionReader reader(argc, argv, spellings, errors);
  for (int next; (next = reader.next()) >= 0;) {
    const OptionRow<Line>& row = rows[static_cast<size_t>(next)];
    if (std::string error = row.apply(line, reader.argument()); !error.empty()) return error;
    if (row.last) return {};
  }
  if (reader.error().empty()) operands = reader.operands();
  return reader.error();
}

// Prints "PROGRAM: PROBLEM" and then `usage` on standard error.
void reportUsageError(const char* program, const std::string& problem, const char* usage);

}  // namespace pexolin

#endif  // PEXOLIN_HOST_OPTION_TABLE_H_
