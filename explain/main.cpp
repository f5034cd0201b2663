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
#include <string>
#include <vector>

#include "explain/command_line.h"
#include "explain/exit_status.h"
#include "explain/explain.h"
#include "frame/program.h"
#include "host/bytes_file_system.h"
#include "host/command_line.h"
#include "host/option_table.h"
#include "host/output_error.h"
#include "host/path_file_system.h"
#include "host/shown_path.h"
#include "lsp/server.h"
#include "network/input_file.h"

namespace {

// The most of standard input that - takes, as the page takes no larger file.
constexpr size_t kMaxStandardInput = size_t{256} << 20;

namespace program = pexolin::explain_program;
constexpr char kProgram[] = "pexolin-explain";

// Writes `text` to standard output, then returns `status`; a full disk or a
// closed output is an error of its own.
int print(const std::string& text, int status) {
  if (const int error = pexolin::writeStandardOutput(text); error != 0) {
    pexolin::reportOutputError(kProgram, error);
    return program::kOutputStatus;
  }
  return status;
}

// Explains the stop `location` (as given) names.
int lookUp(const pexolin::Stopped& stop, const std::string& location) {
  const std::string text = pexolin::explainStop(stop);
  if (text.empty()) {
    static_cast<void>(std::fprintf(stderr, "pexolin-explain: pexolin has no location %s\n",
                                   pexolin::shownPath(location).c_str()));
    return program::kUsageStatus;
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
      return program::kDataStatus;
    }
    if (n == sizeof block) continue;
    if (std::ferror(stdin) == 0) return 0;
    static_cast<void>(std::fprintf(stderr, "pexolin-explain: cannot read standard input: %s\n",
                                   std::strerror(errno)));
    return program::kOutputStatus;
  }
}

// Explains the files one after the other, printing each report as it is
// done; returns the highest status, or 74 once the output is lost.
int explainFiles(const program::CommandLine& line, const pexolin::TextOptions& textOptions) {
  const std::vector<std::string>& files = line.operands;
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
    if (line.json) {
      text = pexolin::jsonReport(x) + "\n";
    } else if (line.dot) {
      text =
          pexolin::dotReport(x, line.dotAll ? pexolin::DotPairs::All : pexolin::DotPairs::Readable);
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
    if (print(text, 0) != 0) return program::kOutputStatus;
  }
  if (!line.json && !line.dot && files.size() > 1) {
    const std::string subject = std::to_string(files.size()) + " files";
    return print('\n' + pexolin::summaryLine(subject, errors, warningCount), worst);
  }
  return worst;
}

}  // namespace

int main(int argc, char** argv) {
  pexolin::CommandLineWords words(argc, argv);
  // A break ends the run by the break, so that a shell loop around it stops
  // too; there is nothing to clean up.
  static_cast<void>(pexolin::installCompanionSignalHandlers(nullptr));
  const program::CommandLine line =
      words.unmatched().empty()
          ? program::parseCommandLine(words.argc(), words.argv())
          : program::usageError("no file matches " + pexolin::shownPath(words.unmatched()));
  switch (line.action) {
    case program::Action::UsageError:
      pexolin::reportUsageError(kProgram, line.error, program::kUsage);
      return program::kUsageStatus;
    case program::Action::Help:
      return print(program::helpText(), 0);
    case program::Action::Version:
      return print("pexolin-explain " PEXOLIN_VERSION "\n", 0);
    case program::Action::Lsp:
      return pexolin::lsp::runServer(PEXOLIN_VERSION);
    case program::Action::Stop:
      return lookUp(*line.stop, line.operands.back());
    case program::Action::Run:
      break;
  }
  const pexolin::TextOptions textOptions{
      .warningsPerKind = line.allWarnings ? 0 : pexolin::kWarningsPerKind,
      .color = line.color == "always" || (line.color == "auto" && colorForTerminal())};
  return explainFiles(line, textOptions);
}
