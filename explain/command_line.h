// pexolin-explain's command line: one table of its options, which parses
// argv and gives --help, and the checks between the options.
#ifndef PEXOLIN_EXPLAIN_COMMAND_LINE_H_
#define PEXOLIN_EXPLAIN_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/stop.h"

namespace pexolin::explain_program {

enum class Action { Run, Stop, Lsp, Help, Version, UsageError };

struct CommandLine {
  Action action = Action::Run;
  bool json = false;
  bool dot = false;
  bool dotAll = false;       // --dot=all
  bool allWarnings = false;  // --all-warnings
  std::string color = "auto";
  std::vector<std::string> operands{};  // the FILEs (8-pexo~1.in for none), or --stop's words
  std::optional<Stopped> stop{};        // with Action::Stop: the stop the words give
  std::string error;                    // with UsageError: what was wrong
};

// Parses the words (the program's name first; a pattern that matched no
// file is a usage error): the options, in one pass, until help, version or
// --lsp, which win over what follows; then the checks between options
// (--json with --dot, ...) and --stop's words.
CommandLine parseCommandLine(CommandLineWords& words);

// The short usage, and the whole help (usage first), each ending in LF.
extern const char kUsage[];
std::string helpText();

}  // namespace pexolin::explain_program

#endif  // PEXOLIN_EXPLAIN_COMMAND_LINE_H_
