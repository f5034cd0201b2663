// pexolin as a library call: one whole run over a given file system, its
// outcome returned as a value instead of ending the process. The companion
// programs solve files this way; their answers are pexolin's because the
// phases are the very same code, read the file the very same way, and a
// listener only watches.
//
// A run works on a RunState of its caller's: runs on different states may go
// on at once, on different threads; one state serves one run at a time.
#ifndef PEXOLIN_FRAME_ENGINE_H_
#define PEXOLIN_FRAME_ENGINE_H_

#include <cstdint>

#include "frame/run_state.h"
#include "host/file_names.h"
#include "host/file_system.h"
#include "host/run_observer.h"
#include "host/stop.h"

namespace pexolin {

struct RunOutcome {
  bool stopped = false;
  Stopped stop = {};  // when stopped: the number and site pexolin would print
  // After a normal run: the bytes the result file got, CR LF included.
  char result[kMaxResultLine] = {};
  uint32_t resultLength = 0;

  // The exit status pexolin ends with: 0, or the stop number.
  int exitStatus() const { return stopped ? stop.number : 0; }
};

// Runs every phase on `state` over `fileSystem`, which serves the input as
// "8-pexo~1.in" and takes the result file "pexolin.out" (it may keep it in
// memory), with `observer` (or none) listening. Never ends the process: a
// stop comes back as the outcome, with the input closed if the stop caught it
// open. state.network afterwards holds what the run left (on a stop, what it
// had so far).
RunOutcome runEngine(RunState& state, FileSystem& fileSystem, RunObserver* observer = nullptr);

// The same on a state of its own, taken from the heap for this run.
RunOutcome runEngine(FileSystem& fileSystem, RunObserver* observer = nullptr);

// The stop message for `stop` without its CR LF ("Runtime error 201 at
// 0001:000C."), into `out` of kStopMessageLength bytes. Returns the length.
uint32_t formatStopLine(const Stopped& stop, char* out);

}  // namespace pexolin

#endif  // PEXOLIN_FRAME_ENGINE_H_
