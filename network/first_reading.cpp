/*
 * Keeps the bytes of one reading and measures how far a second one agrees with them. Both pass
 * through the tap, which hands each block to keep or compare at its file offset and returns the
 * host's result unchanged. A call to comparing relies on the bytes and lines left by the last
 * keeping.
 */
#include "network/first_reading.h"

#include <cstring>

namespace pexolin {

FileSystem& FirstReading::keeping(FileSystem& host) {
  length_ = 0;
  kept_ = 0;
  tap_.start(host, true);
  return tap_;
}

FileSystem& FirstReading::comparing(FileSystem& host) {
  sameUntil_ = 0;
  tap_.start(host, false);
  return tap_;
}

int32_t FirstReading::Tap::openForReading(const char* name) {
  offset_ = 0;
  return host_->openForReading(name);
}

int32_t FirstReading::Tap::read(int32_t handle, uint8_t* data, uint32_t size) {
  const int32_t n = host_->read(handle, data, size);
  if (n > 0) {
    if (keep_) {
      owner_.keep(offset_, data, static_cast<uint32_t>(n));
    } else {
      owner_.compare(offset_, data, static_cast<uint32_t>(n));
    }
    offset_ += static_cast<uint32_t>(n);
  }
  return n;
}

void FirstReading::keep(uint64_t offset, const uint8_t* data, uint32_t size) {
  if (length_ != offset) return;
  const uint32_t room = kCapacity - length_;
  const uint32_t n = size < room ? size : room;
  std::memcpy(bytes_ + length_, data, n);
  length_ += n;
}

void FirstReading::compare(uint64_t offset, const uint8_t* data, uint32_t size) {
  // A difference at byte 30 of a 100-byte first block leaves sameUntil_ at 30, so the block at
  // offset 100 returns here, as do all later ones.
  if (sameUntil_ != offset || length_ <= offset) return;
  const uint64_t kept = length_ - offset;
  const auto n = static_cast<uint32_t>(kept < size ? kept : size);
  const uint8_t* const old = bytes_ + offset;
  uint32_t same = n;
  if (std::memcmp(data, old, n) != 0) {
    // The scan needs no bound, because memcmp has found a difference within n bytes.
    same = 0;
    while (data[same] == old[same]) ++same;
  }
  sameUntil_ = offset + same;
}

uint32_t FirstReading::unchangedLines(uint32_t line, uint32_t last, uint64_t offset,
                                      const LoadedLine** lines, uint64_t* end) const {
  if (line - 1 >= kept_ || offset != lines_[line - 1].end) return 0;
  const uint32_t through = last < kept_ ? last : kept_;
  // An end of kNotKept stops the count, since sameUntil_ never exceeds kCapacity.
  uint32_t next = line;
  // The byte at a line's end was looked at too: it must be known equal.
  while (next <= through && lines_[next].end < sameUntil_) ++next;
  if (next == line) return 0;
  *lines = &lines_[line];
  *end = lines_[next - 1].end;
  return next - line;
}

}  // namespace pexolin
