// The phase sequence of one run: zero the state, load, order, select, charge
// and write the result.
#ifndef PEXOLIN_FRAME_PROGRAM_H_
#define PEXOLIN_FRAME_PROGRAM_H_

#include "frame/file_system.h"

namespace pexolin {

// Makes a user break (SIGINT) end the process at once with status 255 and no
// message, even inside a blocking open; keeps SIGXFSZ and SIGPIPE from ending
// it, so that their failures reach the caller as errors.
void installSignalHandlers();

// Runs every phase over `fileSystem`. Returns 0 (the exit status) after a
// normal run; every failure ends in RuntimeStop instead.
int runProgram(FileSystem& fileSystem);

}  // namespace pexolin

#endif  // PEXOLIN_FRAME_PROGRAM_H_
