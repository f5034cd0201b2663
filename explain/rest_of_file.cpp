/*
 * Serves kept bytes from next_ on; once they run out, read() pulls more through the underlying
 * reading, which keeps them, and copies them out of the same store.
 */
#include "explain/rest_of_file.h"

#include <algorithm>
#include <cstring>

namespace pexolin {

int32_t RestOfFile::openForReading(const char* /*name*/) {
  failed_ = false;
  return 0;
}

int32_t RestOfFile::read(int32_t /*handle*/, uint8_t* data, uint32_t size) {
  if (kept_.end() <= next_ && !ended_ && !failed_) {
    // Read on; the bytes pass through the reading as the engine's did.
    const int32_t n = reading_.read(handle_, data, size);
    if (n == 0) ended_ = true;
    if (n < 0) failed_ = true;
    if (n <= 0) return n;
  }
  // After the end or a failure nothing is kept at next_, so later reads give 0; a negative result
  // is returned once until reopening.
  if (!kept_.holds(next_, next_ + 1)) return 0;
  const auto n = static_cast<uint32_t>(std::min<uint64_t>(size, kept_.end() - next_));
  uint32_t done = 0;
  kept_.forPieces(next_, next_ + n, [&](const uint8_t* bytes, size_t count, uint64_t) {
    std::memcpy(data + done, bytes, count);
    done += static_cast<uint32_t>(count);
  });
  next_ += n;
  return static_cast<int32_t>(n);
}

}  // namespace pexolin
