#include "batch/solve_file.h"

#include "batch/check.h"
#include "frame/engine.h"
#include "frame/path_file_system.h"
#include "frame/runtime_stop.h"

namespace pexolin::batch {

std::string pexolinBytes(const char* path, bool* stopped) {
  PathFileSystem fileSystem(path);
  const RunOutcome outcome = runEngine(fileSystem);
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
