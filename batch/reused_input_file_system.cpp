#include "batch/reused_input_file_system.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pexolin::batch {
namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

int32_t ReusedInputFileSystem::openForReading(const char* name) {
  const int32_t handle = host_.openForReading(name);
  if (handle < 0) return handle;
  const uint32_t opening = ++openings_;
  handle_ = handle;
  offset_ = 0;
  resumed_ = false;
  serving_ = false;
  copying_ = false;
  struct stat now = {};
  // Only a regular file keeps its bytes from one opening to the next; a
  // failed fstat just means reading from the host, as pexolin does.
  const bool regular = ::fstat(handle, &now) == 0 && S_ISREG(now.st_mode);
  if (opening == 1) {
    copied_ = 0;
    complete_ = false;
    first_ = now;
    firstRegular_ = regular;
    copying_ = regular;
    if (copying_ && copy_ == nullptr) copy_ = std::make_unique<uint8_t[]>(kCopyCapacity);
  } else if (opening == 2) {
    serving_ = regular && firstRegular_ && sameFile(first_, now);
  }
  return handle;
}

int32_t ReusedInputFileSystem::read(int32_t handle, uint8_t* data, uint32_t size) {
  if (handle != handle_ || !serving_) {
    const int32_t n = host_.read(handle, data, size);
    if (handle != handle_ || !copying_) return n;
    if (n < 0) {
      copying_ = false;
      return n;
    }
    if (n == 0) {
      complete_ = true;
      copying_ = false;
      return n;
    }
    const uint32_t got = static_cast<uint32_t>(n);
    const uint32_t kept = static_cast<uint32_t>(std::min<uint64_t>(kCopyCapacity - copied_, got));
    std::memcpy(copy_.get() + copied_, data, kept);
    copied_ += kept;
    if (got > kept) copying_ = false;  // the copy is full
    return n;
  }
  if (offset_ < copied_) {
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(copied_ - offset_, size));
    std::memcpy(data, copy_.get() + offset_, n);
    offset_ += n;
    return static_cast<int32_t>(n);
  }
  if (complete_) return 0;
  // The first reading stopped short of the end, or the copy was full: the
  // rest comes from the host, from where the copy ends.
  if (!resumed_) {
    if (::lseek(handle, static_cast<off_t>(offset_), SEEK_SET) < 0) return -errno;
    resumed_ = true;
  }
  return host_.read(handle, data, size);
}

int32_t ReusedInputFileSystem::close(int32_t handle) {
  if (handle == handle_) {
    handle_ = -1;
    copying_ = false;
  }
  return host_.close(handle);
}

}  // namespace pexolin::batch
