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
#include "explain/lsp/server.h"
#include "frame/program.h"
#include "host/bytes_file_system.h"
#include "host/command_line.h"
#include "host/option_table.h"
#include "host/output_error.h"
#include "host/path_file_system.h"
#include "host/shown_path.h"

namespace pexolin::explain_program {
namespace {

// The most of standard input that - takes: as much as a reading keeps, which
// is as much as the page takes.
constexpr size_t kMaxStandardInput = InputCapture::kMaxKept;

constexpr char kProgram[] = "pexolin-explain";

// Writes `text` to standard output, then returns `status`; a full disk or a
// closed output is an error of its own.
int print(const std::string& text, int status) {
  if (const int error = writeStandardOutput(text); error != 0) {
    reportOutputError(kProgram, error);
    return kOutputStatus;
  }
  return status;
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
  char block[1 << 16];
  for (size_t n = sizeof block; n == sizeof block;) {
    n = std::fread(block, 1, sizeof block, stdin);
    bytes.append(block, n);
    if (bytes.size() > kMaxStandardInput) {
      static_cast<void>(std::fprintf(stderr,
                                     "pexolin-explain: standard input holds more than %zu MiB, "
                                     "the most - reads: give the file's path instead\n",
                                     kMaxStandardInput >> 20));
      return kDataStatus;
    }
  }
  if (std::ferror(stdin) == 0) return 0;
  static_cast<void>(std::fprintf(stderr, "pexolin-explain: cannot read standard input: %s\n",
                                 std::strerror(errno)));
  return kOutputStatus;
}

// Explains the files one after the other, printing each report as it is
// done; returns the highest status, or 74 once the output is lost.
int explainFiles(const CommandLine& line, const TextOptions& textOptions) {
  const std::vector<std::string>& files = line.operands;
  Explainer explainer;
  int worst = 0;
  uint64_t errors = 0, warningCount = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    // Standard input is read whole, and explained as a file of those bytes:
    // a pipe could not be read a second time as pexolin reads its input.
    Explanation x;
    if (files[i] == "-") {
      std::string bytes;
      if (const int status = readStandardInput(bytes); status != 0) {
        worst = std::max(worst, status);
        continue;
      }
      BytesFileSystem fileSystem(bytes);
      x = explainer.explain(fileSystem, kStandardInputName);
    } else {
      PathFileSystem fileSystem(files[i].c_str());
      x = explainer.explain(fileSystem, files[i]);
    }
    worst = std::max(worst, x.outcome.exitStatus());
    std::string text;
    if (line.json) {
      text = jsonReport(x) + "\n";
    } else if (line.dot) {
      text = dotReport(x, line.dotAll ? DotPairs::All : DotPairs::Readable);
    } else {
      const std::vector<Warning> warnings = findWarnings(x);
      errors += errorCount(x);
      warningCount += warnings.size();
      if (files.size() > 1) text = (i > 0 ? "\n==> " : "==> ") + shownPath(x.path) + " <==\n";
      text += textReport(x, warnings, textOptions);
      if (files.size() == 1) text += '\n' + summaryLine(shownPath(x.path), errors, warningCount);
    }
    if (print(text, 0) != 0) return kOutputStatus;
  }
  if (!line.json && !line.dot && files.size() > 1) {
    const std::string subject = std::to_string(files.size()) + " files";
    return print('\n' + summaryLine(subject, errors, warningCount), worst);
  }
  return worst;
}

// The whole run, from the arguments to the exit status.
int run(int argc, char** argv) {
  CommandLineWords words(argc, argv);
  // A break ends the run by the break, so that a shell loop around it stops
  // too; there is nothing to clean up.
  static_cast<void>(installCompanionSignalHandlers(nullptr));
  const CommandLine line = parseCommandLine(words);
  switch (line.action) {
    case Action::UsageError:
      reportUsageError(kProgram, line.error, kUsage);
      return kUsageStatus;
    case Action::Help:
      return print(helpText(), 0);
    case Action::Version:
      return print("pexolin-explain " PEXOLIN_VERSION "\n", 0);
    case Action::Lsp:
      return lsp::runServer(PEXOLIN_VERSION);
    case Action::Stop:
      if (const std::string text = explainStop(*line.stop); !text.empty()) return print(text, 0);
      static_cast<void>(std::fprintf(stderr, "pexolin-explain: pexolin has no location %s\n",
                                     shownPath(line.operands.back()).c_str()));
      return kUsageStatus;
    case Action::Run:
      break;
  }
  const TextOptions textOptions{
      .warningsPerKind = line.allWarnings ? 0 : kWarningsPerKind,
      .color = line.color == "always" || (line.color == "auto" && colorForTerminal())};
  return explainFiles(line, textOptions);
}

}  // namespace
}  // namespace pexolin::explain_program

int main(int argc, char** argv) { return pexolin::explain_program::run(argc, argv); }
