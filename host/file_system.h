// The program's only way to the outside world's files. The real program uses
// the host's; tests put an in-memory one in its place to read prepared bytes
// and to make any single operation fail.
//
// Every call returns a negative errno value on failure. Interrupted calls are
// repeated inside, never reported.
#ifndef PEXOLIN_HOST_FILE_SYSTEM_H_
#define PEXOLIN_HOST_FILE_SYSTEM_H_

#include <cstdint>

namespace pexolin {

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens the existing file `name` (in the current directory) for reading.
  // Returns a handle >= 0, or -errno.
  virtual int32_t openForReading(const char* name) = 0;

  // Creates `name` for writing, truncating an existing file. Returns a
  // handle >= 0, or -errno.
  virtual int32_t create(const char* name) = 0;

  // Reads up to `size` bytes into `data`. Returns the count, 0 at the end of
  // the file, or -errno.
  virtual int32_t read(int32_t handle, uint8_t* data, uint32_t size) = 0;

  // Writes up to `size` bytes. Returns the count actually written (possibly
  // fewer), or -errno.
  virtual int32_t write(int32_t handle, const uint8_t* data, uint32_t size) = 0;

  // Closes the handle. Returns 0, or -errno.
  virtual int32_t close(int32_t handle) = 0;
};

// The host's file system.
FileSystem& hostFileSystem();

}  // namespace pexolin

#endif  // PEXOLIN_HOST_FILE_SYSTEM_H_
