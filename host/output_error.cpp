#include "host/output_error.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>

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

}  // namespace pexolin
