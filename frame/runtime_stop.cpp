#include "frame/runtime_stop.h"

#include <unistd.h>

#include <cerrno>

namespace pexolin {

void RuntimeStop(const Stopped& stop) {
  char message[kStopMessageLength];
  const uint32_t length = formatStopMessage(stop, message);
  uint32_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(STDOUT_FILENO, message + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // nowhere left to report to; the status still tells
    done += static_cast<uint32_t>(n);
  }
  ::_exit(stop.number);
}

}  // namespace pexolin
