/*
 * Carries the file interface out with POSIX calls and turns each failure's errno into a negative
 * return value. Opening, reading and writing loop for as long as a signal interrupts them, while
 * close is tried once.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/file_system.h"

namespace pexolin {
namespace {

class PosixFileSystem final : public FileSystem {
 public:
  int32_t openForReading(const char* name) override {
    for (;;) {
      // O_NOCTTY keeps a terminal opened by name from becoming the controlling one, and O_CLOEXEC
      // keeps the descriptor out of programs started by exec.
      const int fd = ::open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC);
      if (fd >= 0) return fd;
      if (errno != EINTR) return -errno;
    }
  }

  int32_t create(const char* name) override {
    for (;;) {
      const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
      if (fd >= 0) return fd;
      if (errno != EINTR) return -errno;
    }
  }

  int32_t read(int32_t handle, uint8_t* data, uint32_t size) override {
    for (;;) {
      const ssize_t n = ::read(handle, data, size);
      // A short count, or 0 at the end of the file, is returned as it is; errno means something
      // only after -1.
      if (n >= 0) return static_cast<int32_t>(n);
      if (errno != EINTR) return -errno;
    }
  }

  int32_t write(int32_t handle, const uint8_t* data, uint32_t size) override {
    for (;;) {
      const ssize_t n = ::write(handle, data, size);
      if (n >= 0) return static_cast<int32_t>(n);
      if (errno != EINTR) return -errno;
    }
  }

  int32_t close(int32_t handle) override {
    // A close interrupted on Linux has still released the descriptor;
    // repeating it could close somebody else's.
    if (::close(handle) == 0 || errno == EINTR) return 0;
    return -errno;
  }
};

}  // namespace

FileSystem& hostFileSystem() {
  static PosixFileSystem fileSystem;
  return fileSystem;
}

}  // namespace pexolin
