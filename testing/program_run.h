// Runs the whole program in-process over an in-memory file system.
#ifndef PEXOLIN_TESTING_PROGRAM_RUN_H_
#define PEXOLIN_TESTING_PROGRAM_RUN_H_

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "frame/engine.h"
#include "frame/run_state.h"
#include "host/file_names.h"
#include "testing/memory_file_system.h"
#include "testing/stop_trap.h"

namespace pexolin {

// One run state for the cases of a test program, on the heap; each case runs
// on it in turn.
inline RunState& testState() {
  static const auto state = std::make_unique<RunState>();
  return *state;
}

inline std::optional<Stopped> runOn(MemoryFileSystem& fs) {
  const RunOutcome outcome = runEngine(testState(), fs);
  if (outcome.stopped) return outcome.stop;
  return std::nullopt;
}

// The result file after a run over `input`, or "(stop N at L)".
inline std::string answerFor(const std::string& input) {
  MemoryFileSystem fs;
  fs.files[kInputFileName] = input;
  if (const std::optional<Stopped> stop = runOn(fs)) {
    return ::testing::PrintToString(*stop);
  }
  return fs.files[kResultFileName];
}

}  // namespace pexolin

#endif  // PEXOLIN_TESTING_PROGRAM_RUN_H_
