#include "explain/kept_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pexolin {
namespace {

// Bytes that say their own offset, so that a byte from the wrong place shows.
std::string numbered(uint64_t from, uint64_t count) {
  std::string bytes;
  for (uint64_t at = from; at < from + count; ++at) bytes += static_cast<char>(at * 7 % 251);
  return bytes;
}

// Whatever the reads' sizes, the kept bytes are the last kSize read, in
// order, also across the ring's end; the older ones and those not yet read
// are not there.
TEST(KeptBytes, KeepsTheLastBytesAcrossTheRingsEnd) {
  constexpr uint64_t kSize = KeptBytes::kSize;
  std::vector<uint8_t> ring;
  for (const uint64_t total : {uint64_t{100}, kSize - 1, kSize, kSize + 1, kSize + 70, 3 * kSize}) {
    for (const uint32_t chunk : {1u, 63u, 64u, 65u, 4096u, 100000u}) {
      if (chunk == 1 && total > kSize + 100) continue;
      SCOPED_TRACE(testing::Message() << total << " in reads of " << chunk);
      KeptBytes kept(ring);
      kept.restart();
      const std::string all = numbered(0, total);
      for (uint64_t at = 0; at < total; at += chunk) {
        const auto n = static_cast<uint32_t>(std::min<uint64_t>(chunk, total - at));
        kept.append(reinterpret_cast<const uint8_t*>(all.data() + at), n);
      }
      const uint64_t begin = total > kSize ? total - kSize : 0;
      ASSERT_EQ(kept.end(), total);
      ASSERT_EQ(kept.begin(), begin);
      // Windows of more than 64 bytes at and around the ring's end, and
      // reaching out of what is kept on either side.
      for (const uint64_t from : {begin, begin + 1, kSize - 65, kSize - 1, kSize, total - 70}) {
        if (from < begin || from > total) continue;
        EXPECT_EQ(kept.bytesAt(from, 130), all.substr(from, 130)) << from;
        std::string pieces;
        kept.forPieces(from, std::min(from + 130, total),
                       [&](const uint8_t* bytes, size_t count, uint64_t offset) {
                         EXPECT_EQ(offset, from + pieces.size());
                         pieces.append(reinterpret_cast<const char*>(bytes), count);
                       });
        EXPECT_EQ(pieces, all.substr(from, 130)) << from;
      }
      if (begin >= 5) {
        EXPECT_EQ(kept.bytesAt(begin - 5, 10), all.substr(begin, 5));
      }
      if (begin > 0) {
        EXPECT_FALSE(kept.byteAt(begin - 1));
        EXPECT_FALSE(kept.holds(begin - 1, begin + 1));
      }
      EXPECT_EQ(kept.byteAt(begin), static_cast<uint8_t>(all[begin]));
      EXPECT_EQ(kept.byteAt(total - 1), static_cast<uint8_t>(all[total - 1]));
      EXPECT_FALSE(kept.byteAt(total));
      EXPECT_TRUE(kept.holds(begin, total));
      EXPECT_FALSE(kept.holds(begin, total + 1));
    }
  }
}

}  // namespace
}  // namespace pexolin
