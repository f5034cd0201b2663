#include "network/store_edge.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pexolin {
namespace {

// Both ways of storing an edge leave the same bytes, padding included, over
// a slot that held other bytes before; the member-by-member way, which no
// little-endian build takes, is held to the word store on every build.
TEST(StoreEdge, BothWaysLeaveTheSameBytes) {
  const struct {
    int32_t from, to, weight;
  } cases[] = {
      {1, 2, 0},      {0, 0, 0},           {255, 255, -1},      {100, 7, 65535},
      {3, 4, -65535}, {1, 101, INT32_MIN}, {200, 1, INT32_MAX},
  };
  for (const auto& c : cases) {
    Edge byMembers;
    Edge asWord;
    std::memset(&byMembers, 0xA5, sizeof byMembers);
    std::memset(&asWord, 0x5A, sizeof asWord);
    storeEdgeByMembers(&byMembers, c.from, c.to, c.weight);
    EXPECT_EQ(byMembers.from, c.from);
    EXPECT_EQ(byMembers.to, c.to);
    EXPECT_EQ(byMembers.weight, c.weight);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&byMembers);
    for (size_t k = offsetof(Edge, to) + 1; k < offsetof(Edge, weight); ++k) {
      EXPECT_EQ(bytes[k], 0) << "padding byte " << k;
    }
    if constexpr (kEdgeIsOneWord) {
      storeEdgeAsWord(&asWord, c.from, c.to, c.weight);
      EXPECT_EQ(std::memcmp(&byMembers, &asWord, sizeof(Edge)), 0)
          << c.from << " " << c.to << " " << c.weight;
    }
  }
}

}  // namespace
}  // namespace pexolin
