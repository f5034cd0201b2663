// pexolin-explain [--json | --dot[=all]] [FILE...]: runs pexolin's engine on each
// FILE and says why it stopped or what its answer is made of; exits with the
// worst of pexolin's statuses. --stop NNN SSSS:OOOO explains a stop message
// from a log.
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

#include "explain/command_line.h"
#include "explain/exit_status.h"
#include "explain/explain.h"
#include "explain/lsp/server.h"
#include "frame/program.h"
#include "host/bytes_file_system.h"
#include "host/command_line.h"
#include "host/output_error.h"
#include "host/path_file_system.h"
#include "host/shown_path.h"
#include "network/input_file.h"

namespace {

// The most of standard input that - takes, as the page takes no larger file.
constexpr size_t kMaxStandardInput = size_t{256} << 20;

using pexolin::explain_program::kDataStatus;
using pexolin::explain_program::kOutputStatus;
using pexolin::explain_program::kUsage;
using pexolin::explain_program::kUsageStatus;

// What was wrong, then the usage.
int usage(const std::string& problem) {
  static_cast<void>(std::fprintf(stderr, "pexolin-explain: %s\n%s", problem.c_str(), kUsage));
  return kUsageStatus;
}

// Says why standard output was lost, and returns its status. A reader that
// went away (as in | head) wants no word about it.
int outputLost() {
  const int error = pexolin::outputError(errno);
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
    return usage("--stop: \"" + pexolin::escapedText(given) +
                 "\" is no stop: give a number 1..255 and a location SSSS:OOOO (201 0001:000C)");
  }
  const std::string text = pexolin::explainStop(*stop);
  if (text.empty()) {
    static_cast<void>(std::fprintf(stderr, "pexolin-explain: pexolin has no location %s\n",
                                   pexolin::shownPath(args.back()).c_str()));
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

// Reads standard input to its end into `bytes`. Returns 0, or the status
// after saying on standard error what went wrong.
int readStandardInput(std::string& bytes) {
  // Windows' text mode would end the input at a Ctrl-Z and drop every CR.
  static_cast<void>(pexolin::useBinaryStandardStreams());
  char block[1 << 16];
  for (;;) {
    const size_t n = std::fread(block, 1, sizeof block, stdin);
    bytes.append(block, n);
    if (bytes.size() > kMaxStandardInput) {
      static_cast<void>(std::fprintf(stderr,
                                     "pexolin-explain: standard input holds more than 256 MiB, "
                                     "the most - reads: give the file's path instead\n"));
      return kDataStatus;
    }
    if (n == sizeof block) continue;
    if (std::ferror(stdin) == 0) return 0;
    static_cast<void>(std::fprintf(stderr, "pexolin-explain: cannot read standard input: %s\n",
                                   std::strerror(errno)));
    return kOutputStatus;
  }
}

// Explains `files` one after the other, printing each report as it is done;
// returns the highest status, or 74 once the output is lost.
int explainFiles(const std::vector<std::string>& files, Form form, pexolin::DotPairs dotPairs,
                 const pexolin::TextOptions& textOptions) {
  pexolin::Explainer explainer;
  int worst = 0;
  uint64_t errors = 0, warningCount = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    // Standard input is read whole, and explained as a file of those bytes:
    // a pipe could not be read a second time as pexolin reads its input.
    pexolin::Explanation x;
    if (files[i] == "-") {
      std::string bytes;
      if (const int status = readStandardInput(bytes); status != 0) {
        worst = std::max(worst, status);
        continue;
      }
      pexolin::BytesFileSystem fileSystem(bytes);
      x = explainer.explain(fileSystem, pexolin::kStandardInputName);
    } else {
      pexolin::PathFileSystem fileSystem(files[i].c_str());
      x = explainer.explain(fileSystem, files[i]);
    }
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
        text.append("==> ").append(pexolin::shownPath(x.path)).append(" <==\n");
      }
      text += pexolin::textReport(x, warnings, textOptions);
      if (files.size() == 1)
        text += '\n' + pexolin::summaryLine(pexolin::shownPath(x.path), errors, warningCount);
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
  pexolin::CommandLineWords words(argc, argv);
  if (!words.unmatched().empty()) {
    return usage("no file matches " + pexolin::shownPath(words.unmatched()));
  }
  // A break ends the run by the break, so that a shell loop around it stops
  // too; there is nothing to clean up.
  static_cast<void>(pexolin::installCompanionSignalHandlers(nullptr));
  pexolin::explain_program::CommandLine line =
      pexolin::explain_program::parseCommandLine(words.argc(), words.argv());
  switch (line.action) {
    case pexolin::explain_program::Action::UsageError:
      return usage(line.error);
    case pexolin::explain_program::Action::Help:
      return print(pexolin::explain_program::helpText(), 0);
    case pexolin::explain_program::Action::Version:
      return print("pexolin-explain " PEXOLIN_VERSION "\n", 0);
    case pexolin::explain_program::Action::Lsp:
      return pexolin::lsp::runServer(PEXOLIN_VERSION);
    case pexolin::explain_program::Action::Run:
    case pexolin::explain_program::Action::Stop:
      break;
  }
  const bool json = line.json, dot = line.dot, stop = line.stop;
  const pexolin::DotPairs dotPairs =
      line.dotAll ? pexolin::DotPairs::All : pexolin::DotPairs::Readable;
  pexolin::TextOptions textOptions{.warningsPerKind =
                                       line.allWarnings ? 0 : pexolin::kWarningsPerKind};
  const std::string color = line.color;
  std::vector<std::string> args = std::move(line.operands);
  if (stop && (json || dot)) return usage("--stop takes no --json or --dot");
  if (stop) return lookUp(args);
  if (json && dot) return usage("--json and --dot exclude each other: give one");
  if (dot && args.size() > 1) {
    return usage("--dot draws one FILE, not " + std::to_string(args.size()) + " (" +
                 pexolin::shownPath(args[0]) + ", " + pexolin::shownPath(args[1]) +
                 (args.size() > 2 ? ", ..." : "") + ")");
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
