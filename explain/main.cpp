// pexolin-explain [--json | --dot[=all]] [FILE...]: runs pexolin's engine on each
// FILE and says why it stopped or what its answer is made of; exits with the
// worst of pexolin's statuses. --stop NNN SSSS:OOOO explains a stop message
// from a log.
#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "explain/explain.h"
#include "frame/program.h"
#include "host/path_file_system.h"
#include "network/input_file.h"

namespace {

constexpr int kUsageStatus = 64;   // EX_USAGE
constexpr int kOutputStatus = 74;  // EX_IOERR
// The warnings of one kind a text shows before it counts the rest.
constexpr size_t kWarningsPerKind = 10;

constexpr char kUsage[] =
    "usage: pexolin-explain [--json | --dot[=all]] [--all-warnings] [--color=WHEN] [FILE...]\n"
    "       pexolin-explain --stop NNN SSSS:OOOO\n"
    "       pexolin-explain --help | --version\n";

constexpr char kHelp[] =
    "Runs pexolin on each FILE (default: 8-pexo~1.in; - reads standard input,\n"
    "named <stdin>) without writing any file and says why it stopped, or what\n"
    "its answer is made of, file by file in the order given, then a summary\n"
    "line (\"lf.in: 1 error, 3 warnings\"). Exits with the highest of the\n"
    "statuses pexolin would end with on the files.\n"
    "\n"
    "  --json                 the same facts as one JSON object on one line, one\n"
    "                         line per FILE (JSON lines), with every warning\n"
    "  --dot                  the network as a Graphviz drawing, for dot -Tsvg: the\n"
    "                         whole network when small, else the merges as a tree\n"
    "                         (one FILE only)\n"
    "  --dot=all              every pair, however many\n"
    "  --all-warnings         every warning; the text shows the first 10 of a kind\n"
    "                         and counts the rest\n"
    "  --color[=WHEN]         colour the diagnostics: auto (the default: when standard\n"
    "                         output is a terminal, NO_COLOR is unset or empty and\n"
    "                         TERM is not dumb), always (--color alone) or never\n"
    "  --stop NNN SSSS:OOOO   explain a stop message, e.g. --stop 201 0001:000C\n"
    "  -h, --help             this text\n"
    "  --version              the version\n";

// What was wrong, then the usage.
int usage(const std::string& problem) {
  static_cast<void>(std::fprintf(stderr, "pexolin-explain: %s\n%s", problem.c_str(), kUsage));
  return kUsageStatus;
}

// Says why standard output was lost, and returns its status. A reader that
// went away (as in | head) wants no word about it.
int outputLost() {
  const int error = errno;
  if (error != EPIPE) {
    static_cast<void>(std::fprintf(stderr, "pexolin-explain: cannot write standard output: %s\n",
                                   std::strerror(error)));
  }
  return kOutputStatus;
}

// Writes `text` to standard output, then `status`; a full disk or a closed
// output is an error of its own.
int print(const std::string& text, int status) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) {
    return status;
  }
  return outputLost();
}

int lookUp(const std::vector<std::string>& args) {
  std::optional<pexolin::Stopped> stop;
  if (args.size() == 2) stop = pexolin::parseStop(args[0], args[1]);
  if (args.size() == 1) stop = pexolin::parseStopMessage(args[0]);
  if (args.empty() || args.size() > 2) {
    return usage("--stop takes a number and a location (201 0001:000C), or a whole stop message");
  }
  if (!stop) {
    std::string given;
    for (const std::string& arg : args) given += (given.empty() ? "" : " ") + arg;
    return usage("--stop: \"" + given +
                 "\" is no stop: give a number 1..255 and a location SSSS:OOOO (201 0001:000C)");
  }
  const std::string text = pexolin::explainStop(*stop);
  if (text.empty()) {
    static_cast<void>(
        std::fprintf(stderr, "pexolin-explain: pexolin has no location %s\n", args.back().c_str()));
    return kUsageStatus;
  }
  return print(text, 0);
}

// Whether standard output takes colour: a terminal, no NO_COLOR, no dumb TERM.
bool colorForTerminal() {
  const char* noColor = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) == 1 && (noColor == nullptr || *noColor == '\0') &&
         (term == nullptr || std::string(term) != "dumb");
}

enum class Form { Text, Json, Dot };

// Explains `files` one after the other, printing each report as it is done;
// returns the highest status, or 74 once the output is lost.
int explainFiles(const std::vector<std::string>& files, Form form, pexolin::DotPairs dotPairs,
                 const pexolin::TextOptions& textOptions) {
  pexolin::Explainer explainer;
  int worst = 0;
  uint64_t errors = 0, warningCount = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    // Standard input is read as pexolin would read a pipe or a file given
    // as its input: opened anew for each reading.
    const bool standardInput = files[i] == "-";
    const std::string opened = standardInput ? "/dev/stdin" : files[i];
    pexolin::PathFileSystem fileSystem(opened.c_str());
    const pexolin::Explanation x =
        explainer.explain(fileSystem, standardInput ? "<stdin>" : files[i]);
    worst = std::max(worst, x.outcome.exitStatus());
    std::string text;
    if (form == Form::Json) {
      text = pexolin::jsonReport(x) + "\n";
    } else if (form == Form::Dot) {
      text = pexolin::dotReport(x, dotPairs);
    } else {
      const std::vector<pexolin::Warning> warnings = pexolin::findWarnings(x);
      errors += pexolin::errorCount(x);
      warningCount += warnings.size();
      if (files.size() > 1) {
        if (i > 0) text += '\n';
        text.append("==> ").append(x.path).append(" <==\n");
      }
      text += pexolin::textReport(x, warnings, textOptions);
      if (files.size() == 1) text += '\n' + pexolin::summaryLine(x.path, errors, warningCount);
    }
    if (print(text, 0) != 0) return kOutputStatus;
  }
  if (form == Form::Text && files.size() > 1) {
    const std::string subject = std::to_string(files.size()) + " files";
    if (print('\n' + pexolin::summaryLine(subject, errors, warningCount), 0) != 0) {
      return kOutputStatus;
    }
  }
  return worst;
}

}  // namespace

int main(int argc, char** argv) {
  enum Option { kJson = 1, kDot, kStop, kHelpOption, kVersion, kAllWarnings, kColor };
  const option options[] = {{"json", no_argument, nullptr, kJson},
                            {"dot", optional_argument, nullptr, kDot},
                            {"stop", no_argument, nullptr, kStop},
                            {"help", no_argument, nullptr, kHelpOption},
                            {"version", no_argument, nullptr, kVersion},
                            {"all-warnings", no_argument, nullptr, kAllWarnings},
                            {"color", optional_argument, nullptr, kColor},
                            {nullptr, 0, nullptr, 0}};
  bool json = false, dot = false, stop = false;
  pexolin::DotPairs dotPairs = pexolin::DotPairs::Readable;
  pexolin::TextOptions textOptions{.warningsPerKind = kWarningsPerKind};
  std::string color = "auto";
  // A break ends the run as it ends pexolin's, with 255.
  static_cast<void>(pexolin::installSignalHandlers());
  opterr = 0;  // the usage says it all
  for (int o; (o = getopt_long(argc, argv, "h", options, nullptr)) != -1;) {
    switch (o) {
      case kJson:
        json = true;
        break;
      case kDot:
        if (optarg != nullptr && std::string(optarg) != "all") {
          return usage("--dot takes no value but all, not \"" + std::string(optarg) + "\"");
        }
        if (optarg != nullptr) dotPairs = pexolin::DotPairs::All;
        dot = true;
        break;
      case kStop:
        stop = true;
        break;
      case kAllWarnings:
        textOptions.warningsPerKind = 0;
        break;
      case kColor:
        color = optarg == nullptr ? "always" : optarg;
        if (color != "auto" && color != "always" && color != "never") {
          return usage("--color takes auto, always or never, not \"" + color + "\"");
        }
        break;
      case 'h':
      case kHelpOption:
        return print(std::string(kUsage) + "\n" + kHelp, 0);
      case kVersion:
        return print("pexolin-explain " PEXOLIN_VERSION "\n", 0);
      default:
        return usage(std::string("unknown option ") + argv[optind - 1]);
    }
  }
  std::vector<std::string> args(argv + optind, argv + argc);
  if (stop && (json || dot)) return usage("--stop takes no --json or --dot");
  if (stop) return lookUp(args);
  if (json && dot) return usage("--json and --dot exclude each other: give one");
  if (dot && args.size() > 1) {
    return usage("--dot draws one FILE, not " + std::to_string(args.size()) + " (" + args[0] +
                 ", " + args[1] + (args.size() > 2 ? ", ..." : "") + ")");
  }
  // Standard input, once read, is gone: a second "-" would find it empty.
  if (std::count(args.begin(), args.end(), "-") > 1) {
    return usage("- (standard input) can be read once only");
  }
  if (args.empty()) args.emplace_back(pexolin::kInputFileName);
  textOptions.color = color == "always" || (color == "auto" && colorForTerminal());
  return explainFiles(args,
                      json  ? Form::Json
                      : dot ? Form::Dot
                            : Form::Text,
                      dotPairs, textOptions);
}
