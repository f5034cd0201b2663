#include "explain/reading_hash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "explain/kept_bytes.h"

namespace pexolin {
namespace {

// The fingerprint of `bytes` read in reads of `chunk`, the words hashed as
// the ring is about to overwrite them, as a capture does.
Fingerprint fingerprintOf(std::vector<uint8_t>& ring, const std::string& bytes, uint32_t chunk) {
  KeptBytes kept(ring);
  ReadingHash hash;
  kept.restart();
  hash.restart();
  for (uint64_t at = 0; at < bytes.size(); at += chunk) {
    const auto n = static_cast<uint32_t>(std::min<uint64_t>(chunk, bytes.size() - at));
    if (kept.end() + n > KeptBytes::kSize) {
      hash.takeTo(kept, (kept.end() + n - KeptBytes::kSize + 7) / 8 * 8);
    }
    kept.append(reinterpret_cast<const uint8_t*>(bytes.data() + at), n);
  }
  hash.takeTo(kept, bytes.size());
  return hash.at(kept, bytes.size());
}

// Readings of the same bytes in any pieces have one fingerprint; one byte
// other, at any place of the first, the last or a middle word, or one byte
// more or less (a NUL too), makes another.
TEST(ReadingHash, OneByteOtherIsAnotherFingerprint) {
  std::vector<uint8_t> ring;
  for (const size_t size : {size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{65}, size_t{130},
                            size_t{KeptBytes::kSize + 77}}) {
    std::string bytes;
    for (size_t k = 0; k < size; ++k) bytes += static_cast<char>("12 -3\r\n"[k % 7]);
    SCOPED_TRACE(size);
    const Fingerprint whole = fingerprintOf(ring, bytes, 1u << 16);
    EXPECT_EQ(whole.length, size);
    for (const uint32_t chunk : {1u, 3u, 64u, 65u}) {
      if (chunk < 64 && size > 1000) continue;
      EXPECT_EQ(fingerprintOf(ring, bytes, chunk), whole) << chunk;
    }
    const size_t last = size - 1;
    for (const size_t at : {size_t{0}, size / 2, last - last % 8, last}) {
      std::string other = bytes;
      other[at] ^= 0x10;
      EXPECT_NE(fingerprintOf(ring, other, 4096), whole) << at;
    }
    EXPECT_NE(fingerprintOf(ring, bytes + '\0', 4096), whole);
    EXPECT_NE(fingerprintOf(ring, bytes.substr(0, last), 4096), whole);
  }
}

}  // namespace
}  // namespace pexolin
