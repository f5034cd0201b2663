/*
 * Runs the phases on a given state and returns either the result line or the stop as a value.
 */
#include "frame/engine.h"

#include <memory>

#include "frame/program.h"

namespace pexolin {

RunOutcome runEngine(RunState& state, FileSystem& fileSystem, RunObserver* observer) {
  RunOutcome outcome;
  try {
    const ResultLine line = runPhases(state, fileSystem, observer);
    for (uint32_t i = 0; i < line.length; ++i) outcome.result[i] = line.text[i];
    outcome.resultLength = line.length;
  } catch (const Stopped& stop) {
    // The throw may have left the input open midway through a phase.
    state.input.abandon();
    outcome.stopped = true;
    outcome.stop = stop;
  }
  return outcome;
}

RunOutcome runEngine(FileSystem& fileSystem, RunObserver* observer) {
  const auto state = std::make_unique<RunState>();
  return runEngine(*state, fileSystem, observer);
}

// The CR LF is still written to `out`; only the returned length leaves it out.
uint32_t formatStopLine(const Stopped& stop, char* out) { return formatStopMessage(stop, out) - 2; }

}  // namespace pexolin
