/*
 * Writes text to standard output and gives a failure as an errno value, with Windows' closed-pipe
 * errors turned into EPIPE, the one error that gets no message.
 */
#include "host/output_error.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pexolin {

int outputError(int error) {
#ifdef _WIN32
  const DWORD last = GetLastError();
  // Windows says "being closed"; wine, "not connected".
  if (last == ERROR_NO_DATA || last == ERROR_PIPE_NOT_CONNECTED || last == ERROR_BROKEN_PIPE) {
    return EPIPE;
  }
#endif
  return error;
}

int writeStandardOutput(std::string_view text) {
  // The flush brings out failures that fwrite can't see while the text only sits in stdio's
  // buffer.
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) {
    return 0;
  }
  return outputError(errno);
}

void reportOutputError(const char* program, int error) {
  if (error != EPIPE) {
    static_cast<void>(std::fprintf(stderr, "%s: cannot write standard output: %s\n", program,
                                   std::strerror(error)));
  }
}

}  // namespace pexolin
