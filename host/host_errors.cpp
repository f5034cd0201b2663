#include "host/host_errors.h"

#include <cerrno>

namespace pexolin {

uint8_t errorNumberFor(int hostError) {
  switch (hostError) {
    case ENOENT:
      return kFileNotFound;
    case EACCES:
    case EPERM:
      return kAccessDenied;
    case ENOSPC:
#ifdef EDQUOT  // Windows' C runtime has neither
    case EDQUOT:
#endif
    case EFBIG:
      return kShortWrite;
    case EROFS:
      return kWriteProtected;
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
      return kNotReady;
    case EIO:
      return kGeneralFailure;
    default:
      break;
  }
  // Linux numbers all fit; anything stranger still must not print as 000.
  if (hostError <= 0 || hostError > 255) return kGeneralFailure;
  return static_cast<uint8_t>(hostError);
}

}  // namespace pexolin
