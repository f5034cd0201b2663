// Windows' failures (GetLastError values) as the errno values that the
// Linux host gives for the same fault, so that host_errors.h maps both onto
// the same stop numbers. README's error table shows the Windows column.
#ifndef PEXOLIN_HOST_WIN32_ERRORS_H_
#define PEXOLIN_HOST_WIN32_ERRORS_H_

#include <cstdint>

namespace pexolin {

// The errno value for the Windows error `error`; EIO (stop 162, general
// failure) for any Windows error the table does not name.
int errnoForWin32Error(uint32_t error);

}  // namespace pexolin

#endif  // PEXOLIN_HOST_WIN32_ERRORS_H_
