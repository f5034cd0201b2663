/*
 * Solves one input with the engine and turns the outcome into a record: the text of its line and
 * whether the file passed. Both entry points reuse what the caller's SolveSpace keeps, so one
 * space must not serve two solves at once. solveFile goes in a fixed order, run, record, check,
 * strict and then text, because later steps read or override what earlier ones set.
 */
#include "batch/solve_file.h"

#include <fmt/format.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "batch/check.h"
#include "batch/file_warnings.h"
#include "batch/record_answer.h"
#include "explain/explain.h"
#include "frame/engine.h"
#include "host/path_file_system.h"

namespace pexolin::batch {

namespace {

// doc/pexolin-batch.schema.json describes this version of a --json line.
constexpr int kJsonVersion = 1;

// The engine's result already carries its CR LF; a stop line is formatted without one, so it is
// added here and callers can cut two bytes from either kind.
std::string outcomeBytes(const RunOutcome& outcome) {
  if (!outcome.stopped) return {outcome.result, outcome.resultLength};
  char message[kStopMessageLength];
  const uint32_t length = formatStopLine(outcome.stop, message);
  return std::string(message, length) + "\r\n";
}

// The state is made on the first solve and handed to the engine again on later ones, while the
// file system is new for each run.
RunOutcome solve(const char* path, SolveSpace& space) {
  PathFileSystem fileSystem(path);
  if (!space.state) space.state = std::make_unique<RunState>();
  return runEngine(*space.state, fileSystem);
}

// The line of --json: `bytes` are the outcome's, `verdict` the check's.
std::string jsonLine(const char* path, const Options& options, const RunOutcome& outcome,
                     const std::string& bytes, const std::vector<std::string>& kinds,
                     const FileRecord& verdict, const FileNotes& notes) {
  using Json = nlohmann::ordered_json;
  const std::string line = bytes.substr(0, bytes.size() - 2);  // both kinds end in CR LF
  Json out;
  out["version"] = kJsonVersion;
  // dump() throws on a string that is not valid UTF-8, and a path may hold other bytes, so it is
  // converted first.
  out["path"] = utf8FromBytes(path);
  out["status"] = outcome.exitStatus();
  out["answer"] = outcome.stopped ? Json(nullptr) : Json(line);
  out["stop"] = nullptr;
  if (outcome.stopped) {
    // The site packs two 16-bit halves: 0x0012ABCD is shown as 0012:ABCD.
    const auto site = static_cast<uint32_t>(outcome.stop.site);
    out["stop"] = {{"number", outcome.stop.number},
                   {"location", fmt::format("{:04X}:{:04X}", site >> 16, site & 0xFFFF)},
                   {"message", line}};
  }
  if (options.warnings || options.strict) {
    out["warnings"] = kinds;
    out["stopCause"] = notes.stopCause.empty() ? Json(nullptr) : Json(notes.stopCause);
  }
  if (options.check) out["check"] = {{"passed", verdict.good}, {"verdict", verdict.text}};
  if (options.record) {
    out["recorded"] = notes.unrecorded.empty();
    out["recordError"] =
        notes.unrecorded.empty() ? Json(nullptr) : Json(utf8FromBytes(notes.unrecorded));
  }
  out["good"] = verdict.good;
  return out.dump();
}

}  // namespace

std::string pexolinBytes(const char* path, bool* stopped, SolveSpace& space) {
  const RunOutcome outcome = solve(path, space);
  *stopped = outcome.stopped;
  return outcomeBytes(outcome);
}

FileRecord solveFile(const char* path, const Options& options, SolveSpace& space) {
  const bool warnings = options.warnings || options.strict;
  RunOutcome outcome;
  std::vector<std::string> kinds;
  FileNotes notes;
  if (warnings) {
    // One run gives both, so that warnings cost no second solve.
    WarnedOutcome warned = solveWithWarnings(path, space.explainer);
    outcome = warned.outcome;
    kinds = std::move(warned.kinds);
    notes.stopCause = std::move(warned.stopCause);
  } else {
    outcome = solve(path, space);
  }
  const std::string bytes = outcomeBytes(outcome);
  if (outcome.stopped) notes.stop = bytes.substr(0, bytes.size() - 2);
  if (options.record) notes.unrecorded = recordAnswer(path, bytes, options.overwrite);
  FileRecord record;
  if (options.check) {
    record = checkAgainstAnswer(path, bytes);
  } else {
    record = FileRecord{!outcome.stopped, bytes.substr(0, bytes.size() - 2)};
  }
  // With --record a file passes once its answer is written, whatever the
  // answer: a stop recorded is an answer written.
  if (options.record) record.good = notes.unrecorded.empty();
  // This follows the --record override, so a warning also fails a file whose answer was written. A
  // record that has already failed keeps its text.
  if (options.strict && !kinds.empty() && record.good) {
    record.good = false;
    if (options.check) record.text = "FAIL warned";
  }
  // The JSON takes the final good and the check's text from the record before that text is
  // replaced.
  if (options.json) {
    record.text = jsonLine(path, options, outcome, bytes, kinds, record, notes);
  } else if (warnings) {
    record.text += '\t';
    for (const std::string& kind : kinds) {
      // The address tells the first kind from the rest: kinds a and b give a tab and then a,b.
      if (&kind != kinds.data()) record.text += ',';
      record.text += kind;
    }
    if (kinds.empty()) record.text += '-';
  }
  addNotes(record, notes);
  return record;
}

}  // namespace pexolin::batch
