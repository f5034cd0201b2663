// Runs the whole program in-process over an in-memory file system.
#ifndef PEXOLIN_TESTING_PROGRAM_RUN_H_
#define PEXOLIN_TESTING_PROGRAM_RUN_H_

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "frame/program.h"
#include "network/load_network.h"
#include "solver/result_file.h"
#include "testing/memory_file_system.h"
#include "testing/stop_trap.h"

namespace pexolin {

inline std::optional<Stopped> runOn(MemoryFileSystem& fs) {
  return catchStop([&] { runProgram(fs); });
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
