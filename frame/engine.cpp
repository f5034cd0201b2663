#include "frame/engine.h"

#include "frame/program.h"
#include "network/input_file.h"
#include "network/network_state.h"

namespace pexolin {
namespace {

// Stops are values for exactly as long as one engine run lasts, whichever
// way it leaves.
class StopsAsValues {
 public:
  explicit StopsAsValues(RunObserver* observer) {
    setStopsAsValues(true);
    setRunObserver(observer);
  }
  ~StopsAsValues() {
    setRunObserver(nullptr);
    setStopsAsValues(false);
  }
  StopsAsValues(const StopsAsValues&) = delete;
  StopsAsValues& operator=(const StopsAsValues&) = delete;
};

}  // namespace

RunOutcome runEngine(FileSystem& fileSystem, RunObserver* observer) {
  RunOutcome outcome;
  const StopsAsValues scope(observer);
  try {
    const Verdict verdict = runPhases(fileSystem);
    outcome.resultLength = formatResultLine(verdict, Network.TotalCost, outcome.result);
  } catch (const Stopped& stop) {
    abandonInput();
    outcome.stopped = true;
    outcome.stop = stop;
  }
  return outcome;
}

uint32_t formatStopLine(const Stopped& stop, char* out) {
  return formatStopMessage(stop.number, stop.site, out) - 2;
}

}  // namespace pexolin
