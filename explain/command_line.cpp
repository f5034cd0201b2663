#include "explain/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <iterator>
#include <string_view>

#include "explain/exit_status.h"
#include "explain/text_report.h"
#include "host/shown_path.h"

namespace pexolin::explain_program {
namespace {

// What a row does to the command line: empty, or the usage error.
using Apply = std::string (*)(CommandLine& line, const char* argument);

struct Row {
  OptionSpelling spelling;
  Apply apply;
};

// One row per option, in the order --help and the manual page list them.
const Row kRows[] = {
    {{0, "json", nullptr, false,
      "the same facts as one JSON object on one line, one\nline per FILE (JSON lines), with "
      "every warning"},
     [](CommandLine& line, const char*) -> std::string {
       line.json = true;
       return {};
     }},
    {{0, "dot", "all", true,
      "the network as a Graphviz drawing, for dot -Tsvg: the\nwhole network when small, else "
      "the merges as a tree\n(one FILE only); =all: every pair, however many"},
     [](CommandLine& line, const char* value) -> std::string {
       if (value != nullptr && std::string_view(value) != "all") {
         return "--dot takes no value but all, not \"" + escapedText(value) + "\"";
       }
       line.dot = true;
       line.dotAll = value != nullptr;
       return {};
     }},
    {{0, "all-warnings", nullptr, false,
      "every warning; the text shows the first " + std::to_string(kWarningsPerKind) +
          " of a kind\nand counts the rest"},
     [](CommandLine& line, const char*) -> std::string {
       line.allWarnings = true;
       return {};
     }},
    {{0, "color", "WHEN", true,
      "colour the diagnostics: auto (the default: when standard\noutput is a terminal, NO_COLOR "
      "is unset or empty and\nTERM is not dumb), always (--color alone) or never"},
     [](CommandLine& line, const char* when) -> std::string {
       line.color = when == nullptr ? "always" : when;
       if (line.color != "auto" && line.color != "always" && line.color != "never") {
         return "--color takes auto, always or never, not \"" + escapedText(line.color) + "\"";
       }
       return {};
     }},
    {{0, "stop", "NNN SSSS:OOOO", false, "explain a stop message, e.g. --stop 201 0001:000C"},
     [](CommandLine& line, const char*) -> std::string {
       line.stop = true;
       return {};
     }},
    {{0, "lsp", nullptr, false,
      "serve the Language Server Protocol on standard input\nand output, for an editor "
      "(doc/editors.md)"},
     [](CommandLine& line, const char*) -> std::string {
       line.action = Action::Lsp;
       return {};
     }},
    {{'h', "help", nullptr, false, "this text"},
     [](CommandLine& line, const char*) -> std::string {
       line.action = Action::Help;
       return {};
     }},
    {{0, "version", nullptr, false, "the version"},
     [](CommandLine& line, const char*) -> std::string {
       line.action = Action::Version;
       return {};
     }},
};

// The value getopt_long gives row `i`: its short letter, or one past any
// byte for an option without one.
int codeOf(size_t i) {
  return kRows[i].spelling.shortName != 0 ? kRows[i].spelling.shortName : 256 + static_cast<int>(i);
}

// A row takes an argument of getopt's own only when it is optional; --stop's
// words are operands.
int argumentKind(const OptionSpelling& s) {
  return s.argument != nullptr && s.optional ? optional_argument : no_argument;
}

}  // namespace

const char kUsage[] =
    "usage: pexolin-explain [--json | --dot[=all]] [--all-warnings] [--color=WHEN] [FILE...]\n"
    "       pexolin-explain --stop NNN SSSS:OOOO\n"
    "       pexolin-explain --lsp\n"
    "       pexolin-explain --help | --version\n";

std::string optionTag(const OptionSpelling& spelling) {
  std::string tag;
  if (spelling.shortName != 0) tag = std::string("-") + spelling.shortName + ", ";
  tag += std::string("--") + spelling.longName;
  if (spelling.argument != nullptr) {
    tag += spelling.optional ? std::string("[=") + spelling.argument + "]"
                             : std::string(" ") + spelling.argument;
  }
  return tag;
}

std::vector<OptionSpelling> optionSpellings() {
  std::vector<OptionSpelling> spellings;
  for (const Row& row : kRows) spellings.push_back(row.spelling);
  return spellings;
}

std::string helpText() {
  std::string text = std::string(kUsage) +
                     "\n"
                     "Runs pexolin on each FILE (default: 8-pexo~1.in; - reads standard input to\n"
                     "its end, 256 MiB at most, and explains it as a file named <stdin>) without\n"
                     "writing any file and says why it stopped, or what its answer is made of,\n"
                     "file by file in the order given, then a summary line (\"lf.in: 1 error,\n"
                     "3 warnings\"). A user break ends it by the break (SIGINT).\n"
                     "\n";
  constexpr size_t kHelpColumn = 25;
  for (const Row& row : kRows) {
    std::string tag = "  " + optionTag(row.spelling);
    tag.resize(std::max(tag.size() + 1, kHelpColumn), ' ');
    text += tag;
    for (const char c : std::string_view(row.spelling.help)) {
      text += c;
      if (c == '\n') text.append(kHelpColumn, ' ');
    }
    text += '\n';
  }
  text += "\nExit status:\n";
  for (const ExitStatusText& status : kExitStatuses) {
    std::string number = status.status < 0 ? "N" : std::to_string(status.status);
    number.resize(5, ' ');
    text += "  " + number + status.when + "\n";
  }
  return text;
}

CommandLine parseCommandLine(int argc, char** argv) {
  std::vector<option> longOptions;
  std::string shortOptions;
  for (size_t i = 0; i < std::size(kRows); ++i) {
    const OptionSpelling& s = kRows[i].spelling;
    longOptions.push_back({s.longName, argumentKind(s), nullptr, codeOf(i)});
    if (s.shortName != 0) shortOptions += s.shortName;
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});
  CommandLine line;
  opterr = 0;  // the usage says it all
  optind = 0;  // 0, not 1: getopt_long then starts over
  for (int o;
       (o = getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(), nullptr)) != -1;) {
    size_t row = 0;
    while (row < std::size(kRows) && codeOf(row) != o) ++row;
    if (row == std::size(kRows)) {
      line.action = Action::UsageError;
      line.error = "unknown option " + shownPath(argv[optind - 1]);
      return line;
    }
    std::string error = kRows[row].apply(line, optarg);
    if (!error.empty()) {
      line.action = Action::UsageError;
      line.error = std::move(error);
      return line;
    }
    // --lsp alone: the language server takes over standard input and output.
    if (line.action == Action::Lsp && argc != 2) {
      line.action = Action::UsageError;
      line.error = "--lsp takes no other option and no FILE";
      return line;
    }
    if (line.action != Action::Run) return line;
  }
  line.operands.assign(argv + optind, argv + argc);
  if (line.stop) line.action = Action::Stop;
  return line;
}

}  // namespace pexolin::explain_program
