// The phase sequence of one run: zero the network, load, order, select,
// charge and write the result. pexolin's main runs it and prints the stop it
// ends in; frame/engine.h runs it and keeps the stop as a value.
#ifndef PEXOLIN_FRAME_PROGRAM_H_
#define PEXOLIN_FRAME_PROGRAM_H_

#include <cstdint>

#include "frame/run_state.h"
#include "host/file_system.h"
#include "host/run_observer.h"
#include "solver/select_pairs.h"

namespace pexolin {

// Makes a user break (SIGINT) end the process at once with status 255 and no
// message, even inside a blocking open, unless the break was inherited as
// ignored: then it stays ignored, as the parent asked. A blocked break is
// unblocked. Keeps SIGXFSZ and SIGPIPE from ending the process, so that their
// failures reach the caller as errors. On Windows: Ctrl-C and Ctrl-Break
// end the process with 255 and no message, and the standard streams are put
// in binary mode (useBinaryStandardStreams).
// Returns false when the host refused any of this; what it did install stays
// in place.
bool installSignalHandlers();

// As installSignalHandlers, for a companion: a user break first calls
// `cleanUp` (or nothing), which may use async-signal-safe calls only, then
// ends the process by the break itself (SIGINT with its default action; on
// Windows, the console's own end), so that a shell or make running it sees
// a break and stops too.
bool installCompanionSignalHandlers(void (*cleanUp)());

// On Windows, puts the standard streams in binary mode, so that every byte
// passes unchanged, as on Linux, where there is nothing to do. Returns false
// when the host refused.
bool useBinaryStandardStreams();

// What a run that ended normally wrote to the result file.
struct ResultLine {
  Verdict verdict;
  uint32_t length;  // of text, CR LF included
  char text[kMaxResultLine];
};

// Zeroes state.network and runs every phase over `fileSystem`, in order,
// telling `observer` (or none) as each phase ends. Returns the result line;
// a failure throws Stopped, with the input left open if it was.
ResultLine runPhases(RunState& state, FileSystem& fileSystem, RunObserver* observer);

// pexolin's whole run over `fileSystem`, on a state of static storage:
// returns 0 (the exit status) after a normal run, or prints the stop and
// ends the process with its number. Once per process.
int runProgram(FileSystem& fileSystem);

}  // namespace pexolin

#endif  // PEXOLIN_FRAME_PROGRAM_H_
