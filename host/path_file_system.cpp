/*
 * Sorts calls by file name on opening and by handle afterwards: the input goes to the host, the
 * result stays in memory, and handles of both kinds share one open count.
 */
#include "host/path_file_system.h"

#include <cerrno>
#include <cstring>

#include "host/file_names.h"

namespace pexolin {

int32_t PathFileSystem::openForReading(const char* name) {
  if (std::strcmp(name, kInputFileName) != 0) return -ENOENT;
  const int32_t handle = host_.openForReading(inputPath_);
  if (handle >= 0) ++openHandles_;
  return handle;
}

int32_t PathFileSystem::create(const char* name) {
  if (std::strcmp(name, kResultFileName) != 0) return -EACCES;
  result_.truncate();
  ++openHandles_;
  return kResultHandle;
}

int32_t PathFileSystem::read(int32_t handle, uint8_t* data, uint32_t size) {
  // The host did not issue kResultHandle, so it must be caught here before the number is passed
  // on.
  if (handle == kResultHandle) return -EBADF;
  return host_.read(handle, data, size);
}

int32_t PathFileSystem::write(int32_t handle, const uint8_t* data, uint32_t size) {
  if (handle != kResultHandle) return -EBADF;
  return result_.write(data, size);
}

int32_t PathFileSystem::close(int32_t handle) {
  --openHandles_;
  if (handle == kResultHandle) return 0;
  return host_.close(handle);
}

}  // namespace pexolin
