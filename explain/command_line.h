// pexolin-explain's command line: one table of its options, which parses
// argv and gives --help.
#ifndef PEXOLIN_EXPLAIN_COMMAND_LINE_H_
#define PEXOLIN_EXPLAIN_COMMAND_LINE_H_

#include <string>
#include <vector>

namespace pexolin::explain_program {

enum class Action { Run, Stop, Lsp, Help, Version, UsageError };

struct CommandLine {
  Action action = Action::Run;
  bool json = false;
  bool dot = false;
  bool dotAll = false;       // --dot=all
  bool stop = false;         // --stop: the operands are a stop message
  bool allWarnings = false;  // --all-warnings
  std::string color = "auto";
  std::vector<std::string> operands;  // the FILEs, or --stop's words
  std::string error;                  // with UsageError: what was wrong
};

// How an option is written, and its words in --help.
struct OptionSpelling {
  char shortName;        // 0 for none
  const char* longName;  // without the "--"
  const char* argument;  // what follows it, or nullptr
  bool optional;         // the argument is optional, given as --name=VALUE
  std::string help;      // LF where --help breaks the line
};

// Parses argv (argv[0] is the program): the options, in one pass, until
// help or version, which win over what follows. The checks between options
// (--json with --dot, ...) are the caller's.
CommandLine parseCommandLine(int argc, char** argv);

// Every option, in the order --help lists them; one row each.
std::vector<OptionSpelling> optionSpellings();
// "--color[=WHEN]", "-h, --help", as --help and the manual page show them.
std::string optionTag(const OptionSpelling& spelling);

// The short usage, and the whole help (usage first), each ending in LF.
extern const char kUsage[];
std::string helpText();

}  // namespace pexolin::explain_program

#endif  // PEXOLIN_EXPLAIN_COMMAND_LINE_H_
