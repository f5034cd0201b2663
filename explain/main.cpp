// pexolin-explain [--json | --dot[=all]] [FILE]: runs pexolin's engine on FILE and
// says why it stopped or what its answer is made of; exits with pexolin's
// status. --stop NNN SSSS:OOOO explains a stop message from a log.
#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "explain/dot_report.h"
#include "explain/explanation.h"
#include "explain/json_report.h"
#include "explain/stop_lookup.h"
#include "explain/text_report.h"
#include "frame/program.h"
#include "network/input_file.h"

namespace {

constexpr int kUsageStatus = 64;   // EX_USAGE
constexpr int kOutputStatus = 74;  // EX_IOERR

// The closing line end lets usage() print this last as it is, and gives --help an empty line
// before kHelp.
constexpr char kUsage[] =
    "usage: pexolin-explain [--json | --dot[=all]] [FILE]\n"
    "       pexolin-explain --stop NNN SSSS:OOOO\n"
    "       pexolin-explain --help | --version\n";

constexpr char kHelp[] =
    "Runs pexolin on FILE (default: 8-pexo~1.in) without writing any file and\n"
    "says why it stopped, or what its answer is made of; exits with the status\n"
    "pexolin would end with.\n"
    "\n"
    "  --json                 the same facts as one JSON object on one line\n"
    "  --dot                  the network as a Graphviz drawing, for dot -Tsvg: the\n"
    "                         whole network when small, else the merges as a tree\n"
    "  --dot=all              every pair, however many\n"
    "  --stop NNN SSSS:OOOO   explain a stop message, e.g. --stop 201 0001:000C\n"
    "  -h, --help             this text\n"
    "  --version              the version\n";

// What was wrong, then the usage.
int usage(const std::string& problem) {
  static_cast<void>(std::fprintf(stderr, "pexolin-explain: %s\n%s", problem.c_str(), kUsage));
  return kUsageStatus;
}

// Writes `text` to standard output, then `status`; a full disk or a closed
// output is an error of its own. A reader that went away (as in | head)
// wants no word about it.
int print(const std::string& text, int status) {
  // A short text fits in stdout's buffer, so fwrite can succeed on a full disk and only fflush
  // meets the error. With /dev/full, for example, the flush fails and the status becomes 74
  // instead of `status`.
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) {
    return status;
  }
  // Saved at once, since the fprintf below may change errno.
  const int error = errno;
  if (error != EPIPE) {
    static_cast<void>(std::fprintf(stderr, "pexolin-explain: cannot write standard output: %s\n",
                                   std::strerror(error)));
  }
  return kOutputStatus;
}

int lookUp(const std::vector<std::string>& args) {
  std::optional<pexolin::Stopped> stop;
  // Two arguments are a number and a location, one is a whole message quoted in the shell. So a
  // lone 201 is tried as a message, and is refused below as no stop.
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
  // The stop was well formed, but no explanation exists for its location, so the usage would not
  // help and is not printed.
  if (text.empty()) {
    static_cast<void>(
        std::fprintf(stderr, "pexolin-explain: pexolin has no location %s\n", args.back().c_str()));
    return kUsageStatus;
  }
  return print(text, 0);
}

}  // namespace

int main(int argc, char** argv) {
  // Starting at 1 keeps these values apart from getopt_long's -1 at the end, its '?' for an error
  // and the letter 'h'.
  enum Option { kJson = 1, kDot, kStop, kHelpOption, kVersion };
  // The value of --dot is optional, so it counts only when joined by "=": in "--dot all", the word
  // all is taken as FILE. --stop is declared without a value because it takes one or two; they
  // stay among the operands for lookUp.
  const option options[] = {
      {"json", no_argument, nullptr, kJson},       {"dot", optional_argument, nullptr, kDot},
      {"stop", no_argument, nullptr, kStop},       {"help", no_argument, nullptr, kHelpOption},
      {"version", no_argument, nullptr, kVersion}, {nullptr, 0, nullptr, 0}};
  bool json = false, dot = false, stop = false;
  pexolin::DotPairs dotPairs = pexolin::DotPairs::Readable;
  // A break ends the run as it ends pexolin's, with 255.
  static_cast<void>(pexolin::installSignalHandlers());
  opterr = 0;  // the usage says it all
  for (int o; (o = getopt_long(argc, argv, "h", options, nullptr)) != -1;) {
    switch (o) {
      case kJson:
        json = true;
        break;
      case kDot:
        // optarg is null for a plain --dot, so it must be tested before a string is made of it. A
        // plain --dot after --dot=all leaves All in force.
        if (optarg != nullptr && std::string(optarg) != "all") {
          return usage("--dot takes no value but all, not \"" + std::string(optarg) + "\"");
        }
        if (optarg != nullptr) dotPairs = pexolin::DotPairs::All;
        dot = true;
        break;
      case kStop:
        stop = true;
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
  // GNU getopt_long by default moves operands behind the options, so "net.in --json" also leaves
  // net.in here.
  const std::vector<std::string> args(argv + optind, argv + argc);
  // Conflicts are judged only after all options are read, so their order does not matter. lookUp
  // must come before the check for one FILE, as --stop may have two operands.
  if (stop && (json || dot)) return usage("--stop takes no --json or --dot");
  if (stop) return lookUp(args);
  if (json && dot) return usage("--json and --dot exclude each other: give one");
  if (args.size() > 1) {
    return usage("one FILE at most, not " + std::to_string(args.size()) + " (" + args[0] + ", " +
                 args[1] + (args.size() > 2 ? ", ..." : "") + ")");
  }

  const pexolin::Explanation x =
      pexolin::explainFile(args.empty() ? pexolin::kInputFileName : args[0]);
  // Only jsonReport's text lacks its line end. The report goes to standard output even when the
  // engine stopped: a missing file prints its explanation and exits with 2, unless the output is
  // lost.
  return print(json  ? pexolin::jsonReport(x) + "\n"
               : dot ? pexolin::dotReport(x, dotPairs)
                     : pexolin::textReport(x),
               x.outcome.exitStatus());
}
