#include "host/host_errors.h"

#include <cerrno>

namespace pexolin {

uint8_t errorNumberFor(int hostError) {
  switch (hostError) {
    case ENOENT:
      return 2;
    case EACCES:
    case EPERM:
      return 5;
    case ENOSPC:
#ifdef EDQUOT  // Windows' C runtime has neither
    case EDQUOT:
#endif
    case EFBIG:
      return kShortWrite;
    case EROFS:
      return 150;  // write-protected
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
      return 152;  // device not ready
    case EIO:
      return 162;  // general failure
    default:
      break;
  }
  // Linux numbers all fit; anything stranger still must not print as 000.
  if (hostError <= 0 || hostError > 255) return 162;
  return static_cast<uint8_t>(hostError);
}

}  // namespace pexolin
