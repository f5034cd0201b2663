// The phase sequence of one run: zero the state, load, order, select, charge
// and write the result. pexolin's main runs it with stops that end the
// process; frame/engine.h runs it with stops taken as values.
#ifndef PEXOLIN_FRAME_PROGRAM_H_
#define PEXOLIN_FRAME_PROGRAM_H_

#include "frame/file_system.h"
#include "solver/select_pairs.h"

namespace pexolin {

// Makes a user break (SIGINT) end the process at once with status 255 and no
// message, even inside a blocking open, unless the break was inherited as
// ignored: then it stays ignored, as the parent asked. A blocked break is
// unblocked. Keeps SIGXFSZ and SIGPIPE from ending the process, so that their
// failures reach the caller as errors. Returns false when the host refused
// any of this; what it did install stays in place.
bool installSignalHandlers();

// Zeroes Network and runs every phase over `fileSystem`, in order, telling
// the run observer (if any) as each phase ends. Returns the selection's
// verdict; a failure ends in RuntimeStop.
Verdict runPhases(FileSystem& fileSystem);

// Runs every phase over `fileSystem`. Returns 0 (the exit status) after a
// normal run; every failure ends in RuntimeStop instead.
int runProgram(FileSystem& fileSystem);

}  // namespace pexolin

#endif  // PEXOLIN_FRAME_PROGRAM_H_
