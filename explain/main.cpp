// pexolin-explain [--json | --dot[=all]] [FILE]: runs pexolin's engine on FILE and
// says why it stopped or what its answer is made of; exits with pexolin's
// status. --stop NNN SSSS:OOOO explains a stop message from a log.
#include <getopt.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "explain/dot_report.h"
#include "explain/explanation.h"
#include "explain/json_report.h"
#include "explain/stop_lookup.h"
#include "explain/text_report.h"
#include "network/input_file.h"

namespace {

constexpr int kUsageStatus = 64;  // EX_USAGE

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
    "  --help                 this text\n"
    "  --version              the version\n";

int usage() {
  static_cast<void>(std::fputs(kUsage, stderr));
  return kUsageStatus;
}

void print(const std::string& text) {
  static_cast<void>(std::fwrite(text.data(), 1, text.size(), stdout));
}

int lookUp(const std::vector<std::string>& args) {
  std::optional<pexolin::Stopped> stop;
  if (args.size() == 2) stop = pexolin::parseStop(args[0], args[1]);
  if (args.size() == 1) stop = pexolin::parseStopMessage(args[0]);
  if (!stop) return usage();
  const std::string text = pexolin::explainStop(*stop);
  if (text.empty()) {
    static_cast<void>(
        std::fprintf(stderr, "pexolin-explain: pexolin has no location %s\n", args.back().c_str()));
    return kUsageStatus;
  }
  print(text);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  enum Option { kJson = 1, kDot, kStop, kHelpOption, kVersion };
  const option options[] = {
      {"json", no_argument, nullptr, kJson},       {"dot", optional_argument, nullptr, kDot},
      {"stop", no_argument, nullptr, kStop},       {"help", no_argument, nullptr, kHelpOption},
      {"version", no_argument, nullptr, kVersion}, {nullptr, 0, nullptr, 0}};
  bool json = false, dot = false, stop = false;
  pexolin::DotPairs dotPairs = pexolin::DotPairs::Readable;
  opterr = 0;  // the usage says it all
  for (int o; (o = getopt_long(argc, argv, "", options, nullptr)) != -1;) {
    switch (o) {
      case kJson:
        json = true;
        break;
      case kDot:
        if (optarg != nullptr && std::string(optarg) != "all") return usage();
        if (optarg != nullptr) dotPairs = pexolin::DotPairs::All;
        dot = true;
        break;
      case kStop:
        stop = true;
        break;
      case kHelpOption:
        print(std::string(kUsage) + "\n" + kHelp);
        return 0;
      case kVersion:
        print("pexolin-explain " PEXOLIN_VERSION "\n");
        return 0;
      default:
        return usage();
    }
  }
  const std::vector<std::string> args(argv + optind, argv + argc);
  if (stop) return json || dot ? usage() : lookUp(args);
  if ((json && dot) || args.size() > 1) return usage();

  const pexolin::Explanation x =
      pexolin::explainFile(args.empty() ? pexolin::kInputFileName : args[0]);
  print(json  ? pexolin::jsonReport(x) + "\n"
        : dot ? pexolin::dotReport(x, dotPairs)
              : pexolin::textReport(x));
  return x.outcome.exitStatus();
}
