// Why a write to standard output failed, alike on every host.
#ifndef PEXOLIN_HOST_OUTPUT_ERROR_H_
#define PEXOLIN_HOST_OUTPUT_ERROR_H_

namespace pexolin {

// `error` (the errno of the failed write), except that a reader that went
// away is EPIPE everywhere: Windows' C runtime says EINVAL for a pipe with
// no reader. Call it at once, before anything else fails.
int outputError(int error);

}  // namespace pexolin

#endif  // PEXOLIN_HOST_OUTPUT_ERROR_H_
