// pexolin's end after a stop: the one-line message on standard output, then
// the process ends with the stop's number as its exit status. Open files are
// neither flushed nor closed.
#ifndef PEXOLIN_FRAME_RUNTIME_STOP_H_
#define PEXOLIN_FRAME_RUNTIME_STOP_H_

#include "host/stop.h"

namespace pexolin {

// Prints the message for `stop` and ends the process with its number.
[[noreturn]] void RuntimeStop(const Stopped& stop);

}  // namespace pexolin

#endif  // PEXOLIN_FRAME_RUNTIME_STOP_H_
