#include "batch/solve_file.h"

#include <memory>

#include "batch/check.h"
#include "frame/engine.h"
#include "host/path_file_system.h"

namespace pexolin::batch {

std::string pexolinBytes(const char* path, bool* stopped) {
  PathFileSystem fileSystem(path);
  // One state for every file this process solves, allocated once.
  static const auto state = std::make_unique<RunState>();
  const RunOutcome outcome = runEngine(*state, fileSystem);
  *stopped = outcome.stopped;
  if (!outcome.stopped) return {outcome.result, outcome.resultLength};
  char message[kStopMessageLength];
  const uint32_t length = formatStopLine(outcome.stop, message);
  return std::string(message, length) + "\r\n";
}

FileRecord solveFile(const char* path, bool check) {
  bool stopped = false;
  std::string bytes = pexolinBytes(path, &stopped);
  if (check) return checkAgainstAnswer(path, bytes);
  bytes.resize(bytes.size() - 2);  // both kinds end in CR LF
  return FileRecord{!stopped, std::move(bytes)};
}

}  // namespace pexolin::batch
