#include "host/win32_errors.h"

#include <windows.h>

#include <cerrno>

namespace pexolin {

int errnoForWin32Error(uint32_t error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;  // 002
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;  // 005
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return ENOSPC;  // 101
    case ERROR_WRITE_PROTECT:
      return EROFS;  // 150
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_NO_MEDIA_IN_DRIVE:
      return ENXIO;  // 152
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;  // 024
    default:
      // ERROR_GEN_FAILURE, ERROR_CRC, ERROR_READ_FAULT, ERROR_IO_DEVICE and
      // every error without a Linux twin: a general failure. Windows' own
      // codes are not shown, as they would read as Linux's numbers.
      return EIO;  // 162
  }
}

}  // namespace pexolin
