/*
 * Serves reads from a separate offset per opening into one shared byte view, and writes into a
 * single result. An input handle is an index into positions_, while the result handle is a fixed
 * value; failures return negative errno values.
 */
#include "host/bytes_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pexolin {

int32_t BytesFileSystem::openForReading(const char* name) {
  if (std::strcmp(name, kInputFileName) != 0) return -ENOENT;
  positions_.push_back(0);
  return static_cast<int32_t>(positions_.size() - 1);
}

int32_t BytesFileSystem::create(const char* name) {
  if (std::strcmp(name, kResultFileName) != 0) return -EACCES;
  result_.truncate();
  return kResultHandle;
}

bool BytesFileSystem::isOpenInput(int32_t handle) const {
  return handle >= 0 && static_cast<size_t>(handle) < positions_.size() &&
         positions_[static_cast<size_t>(handle)] != kClosed;
}

int32_t BytesFileSystem::read(int32_t handle, uint8_t* data, uint32_t size) {
  if (!isOpenInput(handle)) return -EBADF;
  size_t& at = positions_[static_cast<size_t>(handle)];
  // The offset never passes the end, so the subtraction cannot wrap; at the end the count is 0.
  const size_t count = std::min<size_t>(size, bytes_.size() - at);
  std::memcpy(data, bytes_.data() + at, count);
  at += count;
  return static_cast<int32_t>(count);
}

int32_t BytesFileSystem::write(int32_t handle, const uint8_t* data, uint32_t size) {
  if (handle != kResultHandle) return -EBADF;
  return result_.write(data, size);
}

int32_t BytesFileSystem::close(int32_t handle) {
  if (handle == kResultHandle) return 0;
  if (!isOpenInput(handle)) return -EBADF;
  // The slot is kept, so a closed handle's number is never given out again.
  positions_[static_cast<size_t>(handle)] = kClosed;
  return 0;
}

}  // namespace pexolin
