#include "batch/solve_file.h"

#include <memory>
#include <utility>
#include <vector>

#include "batch/check.h"
#include "batch/file_warnings.h"
#include "frame/engine.h"
#include "host/path_file_system.h"

namespace pexolin::batch {

namespace {

std::string outcomeBytes(const RunOutcome& outcome) {
  if (!outcome.stopped) return {outcome.result, outcome.resultLength};
  char message[kStopMessageLength];
  const uint32_t length = formatStopLine(outcome.stop, message);
  return std::string(message, length) + "\r\n";
}

}  // namespace

std::string pexolinBytes(const char* path, bool* stopped, SolveSpace& space) {
  PathFileSystem fileSystem(path);
  if (!space.state) space.state = std::make_unique<RunState>();
  const RunOutcome outcome = runEngine(*space.state, fileSystem);
  *stopped = outcome.stopped;
  return outcomeBytes(outcome);
}

FileRecord solveFile(const char* path, const Options& options) {
  // One space for every file this process solves.
  static SolveSpace space;
  return solveFile(path, options, space);
}

FileRecord solveFile(const char* path, const Options& options, SolveSpace& space) {
  const bool warnings = options.warnings || options.strict;
  bool stopped = false;
  std::string bytes;
  std::vector<std::string> kinds;
  if (warnings) {
    // One run gives both, so that warnings cost no second solve.
    WarnedOutcome warned = solveWithWarnings(path, space.explainer);
    stopped = warned.outcome.stopped;
    bytes = outcomeBytes(warned.outcome);
    kinds = std::move(warned.kinds);
  } else {
    bytes = pexolinBytes(path, &stopped, space);
  }
  FileRecord record;
  if (options.check) {
    record = checkAgainstAnswer(path, bytes);
  } else {
    bytes.resize(bytes.size() - 2);  // both kinds end in CR LF
    record = FileRecord{!stopped, std::move(bytes)};
  }
  if (!warnings) return record;
  if (options.strict && !kinds.empty() && record.good) {
    record.good = false;
    if (options.check) record.text = "FAIL warned";
  }
  record.text += '\t';
  for (const std::string& kind : kinds) {
    if (&kind != kinds.data()) record.text += ',';
    record.text += kind;
  }
  if (kinds.empty()) record.text += '-';
  return record;
}

}  // namespace pexolin::batch
