/*
 * Turns the program's words into a CommandLine that is either consistent or a usage error, and
 * writes the help from the same option rows. The parser calls a row's function for each option it
 * meets, which fills in the one CommandLine and returns an error text, empty on success. A row
 * judges only its own argument, so rules between options wait until parseCommandLine has the whole
 * result. Errors travel back as values with Action::UsageError; nothing is printed here.
 */
#include "explain/command_line.h"

#include <algorithm>
#include <string_view>

#include <fmt/format.h>

#include "explain/exit_status.h"
#include "explain/text_report.h"
#include "host/file_names.h"
#include "host/option_table.h"
#include "host/shown_path.h"

namespace pexolin::explain_program {
namespace {

// One row per option, in the order --help and the manual page list them.
const OptionRow<CommandLine> kRows[] = {
    {{"json", 0, Takes::Nothing, nullptr,
      "the same facts as one JSON object on one line, one\nline per FILE (JSON lines), with "
      "every warning"},
     set<&CommandLine::json>},
    {{"dot", 0, Takes::OptionalArgument, "all",
      "the network as a Graphviz drawing, for dot -Tsvg: the\nwhole network when small, else "
      "the merges as a tree\n(one FILE only); =all: every pair, however many"},
     [](CommandLine& line, const char* value) -> std::string {
       // A plain --dot arrives as a null value, so the null test must come before the string_view,
       // which cannot be built from null.
       if (value != nullptr && std::string_view(value) != "all") {
         return "--dot takes no value but all, not \"" + escapedText(value) + "\"";
       }
       line.dot = true;
       // Only null or "all" gets this far, so presence alone decides: --dot gives false, --dot=all
       // gives true. A later plain --dot sets it back to false.
       line.dotAll = value != nullptr;
       return {};
     }},
    {{"all-warnings", 0, Takes::Nothing, nullptr,
      "every warning; the text shows the first " + std::to_string(kWarningsPerKind) +
          " of a kind\nand counts the rest"},
     set<&CommandLine::allWarnings>},
    {{"color", 0, Takes::OptionalArgument, "WHEN",
      "colour the diagnostics: auto (the default: when standard\noutput is a terminal, NO_COLOR "
      "is unset or empty and\nTERM is not dumb), always (--color alone) or never"},
     [](CommandLine& line, const char* when) -> std::string {
       line.color = when == nullptr ? "always" : when;
       // The value is stored before it is checked; a bad one does not survive, because usageError
       // starts from a fresh CommandLine.
       if (line.color != "auto" && line.color != "always" && line.color != "never") {
         return "--color takes auto, always or never, not \"" + escapedText(line.color) + "\"";
       }
       return {};
     }},
    {{"stop", 0, Takes::Operands, "NNN SSSS:OOOO",
      "explain a stop message, e.g. --stop 201 0001:000C"},
     act<Action::Stop>},
    {{"lsp", 0, Takes::Nothing, nullptr,
      "serve the Language Server Protocol on standard input\nand output, for an editor "
      "(doc/editors.md)"},
     act<Action::Lsp>,
     true},
    {{"help", 'h', Takes::Nothing, nullptr, "this text"}, act<Action::Help>, true},
    {{"version", 0, Takes::Nothing, nullptr, "the version"}, act<Action::Version>, true},
};

// Members not named here keep their defaults, so options parsed before the error are dropped from
// the result.
CommandLine usageError(std::string error) {
  return {.action = Action::UsageError, .error = std::move(error)};
}

// --stop's words: a number and a location, or a whole message.
CommandLine withStop(CommandLine line) {
  const std::vector<std::string>& words = line.operands;
  if (line.json || line.dot) return usageError("--stop takes no --json or --dot");
  if (words.empty() || words.size() > 2) {
    return usageError(
        "--stop takes a number and a location (201 0001:000C), or a whole stop message");
  }
  // A whole message must arrive as one word, quoted in the shell: unquoted, its words would be
  // counted separately and more than two are refused above. A lone 201 is therefore tried as a
  // message, not as a number.
  line.stop = words.size() == 2 ? parseStop(words[0], words[1]) : parseStopMessage(words[0]);
  if (!line.stop) {
    return usageError(
        "--stop: \"" + escapedText(words[0] + (words.size() == 2 ? " " + words[1] : "")) +
        "\" is no stop: give a number 1..255 and a location SSSS:OOOO (201 0001:000C)");
  }
  return line;
}

}  // namespace

const char kUsage[] =
    "usage: pexolin-explain [--json | --dot[=all]] [--all-warnings] [--color=WHEN] [FILE...]\n"
    "       pexolin-explain --stop NNN SSSS:OOOO\n"
    "       pexolin-explain --lsp\n"
    "       pexolin-explain --help | --version\n";

std::string helpText() {
  std::string text = kUsage + std::string("\n") +
                     "Runs pexolin on each FILE (default: 8-pexo~1.in; - reads standard input to\n"
                     "its end, 256 MiB at most, and explains it as a file named <stdin>) without\n"
                     "writing any file and says why it stopped, or what its answer is made of,\n"
                     "file by file in the order given, then a summary line (\"lf.in: 1 error,\n"
                     "3 warnings\"). A user break ends it by the break (SIGINT).\n"
                     "\n" +
                     optionList(spellingsOf<CommandLine>(kRows), false) + "\nExit status:\n";
  for (const ExitStatusText& status : kExitStatuses) {
    // The negative status stands for a range, so it prints as N. Padding to five columns lines up
    // the texts: 64 is followed by three spaces, N by four.
    text += fmt::format("  {:<5}{}\n", status.status < 0 ? "N" : std::to_string(status.status),
                        status.when);
  }
  return text;
}

CommandLine parseCommandLine(CommandLineWords& words) {
  // Tested before any option is parsed, so an unmatched pattern is an error even beside --help.
  if (!words.unmatched().empty()) {
    return usageError("no file matches " + shownPath(words.unmatched()));
  }
  static constexpr OptionErrors kErrors = {
      [](const std::string& option) { return "unknown option " + shownPath(option); },
      [](const std::string& option) { return shownPath(option) + " needs an argument"; }};
  CommandLine line;
  std::string error = parseOptions(words.argc(), words.argv(), kRows, kErrors, line, line.operands);
  if (!error.empty()) return usageError(std::move(error));
  // --lsp alone: the language server takes over standard input and output.
  if (line.action == Action::Lsp && words.argc() != 2) {
    // The count includes the program's name, so --lsp alone makes 2, while --json --lsp makes 3
    // and is refused. Counting words also catches those after --lsp, where the parse has already
    // ended.
    return usageError("--lsp takes no other option and no FILE");
  }
  if (line.action == Action::Stop) return withStop(std::move(line));
  // Help, version and the language server leave here, so --json --dot --help still gives the help
  // and not the conflict below.
  if (line.action != Action::Run) return line;
  const std::vector<std::string>& files = line.operands;
  if (line.json && line.dot) return usageError("--json and --dot exclude each other: give one");
  // No FILE passes too, since the default added below is a single one. More than one guarantees
  // that the first two names quoted in the error exist.
  if (line.dot && files.size() > 1) {
    return usageError("--dot draws one FILE, not " + std::to_string(files.size()) + " (" +
                      shownPath(files[0]) + ", " + shownPath(files[1]) +
                      (files.size() > 2 ? ", ..." : "") + ")");
  }
  // Standard input, once read, is gone: a second "-" would find it empty.
  if (std::ranges::count(files, "-") > 1) {
    return usageError("- (standard input) can be read once only");
  }
  // Filled in last, so a returned Run has at least one operand and callers need no default of
  // their own.
  if (files.empty()) line.operands.emplace_back(kInputFileName);
  return line;
}

}  // namespace pexolin::explain_program
