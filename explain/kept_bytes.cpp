/*
 * Copies a reading's bytes into the ring and stretches of them back out, cutting each request to
 * what is still kept.
 */
#include "explain/kept_bytes.h"

#include <cstring>

namespace pexolin {

void KeptBytes::append(const uint8_t* data, uint32_t count) {
  for (uint32_t done = 0; done < count;) {
    const auto at = static_cast<uint32_t>((end_ + done) % kSize);
    // A piece stops at the ring's end: 30 bytes at kSize - 10 go in as 10, then 20 from index 0.
    const uint32_t piece = std::min(count - done, kSize - at);
    std::memcpy(ring_.data() + at, data + done, piece);
    done += piece;
  }
  end_ += count;
}

std::string KeptBytes::bytesAt(uint64_t offset, uint64_t length) const {
  std::string bytes;
  const uint64_t from = std::max(offset, begin());
  forPieces(from, std::min(offset + length, end_), [&](const uint8_t* piece, size_t n, uint64_t) {
    bytes.append(reinterpret_cast<const char*>(piece), n);
  });
  return bytes;
}

}  // namespace pexolin
