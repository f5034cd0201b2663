// pexolin as a library call: one whole run over a given file system, its
// outcome returned as a value instead of ending the process. The companion
// programs solve files this way; their answers are pexolin's because the
// phases are the very same code.
//
// The tables are global: one run at a time per process, and a run is not
// reentrant (an observer must not start another).
#ifndef PEXOLIN_FRAME_ENGINE_H_
#define PEXOLIN_FRAME_ENGINE_H_

#include <cstdint>

#include "frame/check_sites.h"
#include "frame/file_system.h"
#include "frame/run_observer.h"
#include "frame/runtime_stop.h"
#include "solver/result_file.h"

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

// Runs every phase over `fileSystem`, which serves the input as
// "8-pexo~1.in" and takes the result file "pexolin.out" (it may keep it in
// memory), with `observer` (or none) listening. Never ends the process: a
// stop comes back as the outcome, with the input closed if the stop caught it
// open. Network is zeroed at the start of every run and afterwards holds what
// the run left (on a stop, what it had so far).
RunOutcome runEngine(FileSystem& fileSystem, RunObserver* observer = nullptr);

// The stop message for `stop` without its CR LF ("Runtime error 201 at
// 0001:000C."), into `out` of kStopMessageLength bytes. Returns the length.
uint32_t formatStopLine(const Stopped& stop, char* out);

}  // namespace pexolin

#endif  // PEXOLIN_FRAME_ENGINE_H_
