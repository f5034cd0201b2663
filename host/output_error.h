// Standard output as the companions write it, and why a write failed, alike
// on every host.
#ifndef PEXOLIN_HOST_OUTPUT_ERROR_H_
#define PEXOLIN_HOST_OUTPUT_ERROR_H_

#include <string_view>

namespace pexolin {

// `error` (the errno of the failed write), except that a reader that went
// away is EPIPE everywhere: Windows' C runtime says EINVAL for a pipe with
// no reader. Call it at once, before anything else fails.
int outputError(int error);

// Writes `text` to standard output and flushes it. Returns 0, or why it
// failed (as outputError gives it).
int writeStandardOutput(std::string_view text);

// Says on standard error why standard output was lost, as "PROGRAM: cannot
// write standard output: WORDS"; nothing for EPIPE, as a reader that went
// away (| head) is the usual end of a pipeline.
void reportOutputError(const char* program, int error);

}  // namespace pexolin

#endif  // PEXOLIN_HOST_OUTPUT_ERROR_H_
