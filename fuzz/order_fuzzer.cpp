// The fast ordering against the literal exchange sort: both must leave every
// record in the same slot, equal weights included, and touch nothing outside
// slots 1..count.
//
// Input: byte 0 narrows the weights (more ties the higher it is); then four
// bytes per edge, a 32-bit weight. Each record's nodes name its first slot,
// so that two edges of equal weight can never stand in for each other.
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_check.h"
#include "network/network_state.h"
#include "solver/order_edges.h"

namespace {

using pexolin::Edge;
using pexolin::kMaxEdges;

bool same(const Edge& a, const Edge& b) {
  return a.from == b.from && a.to == b.to && a.weight == b.weight;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint32_t shift = data[0] & 31;
  const size_t edges = (size - 1) / 4 < kMaxEdges ? (size - 1) / 4 : kMaxEdges;
  const auto count = static_cast<uint16_t>(edges);

  // One slot on either side of the used ones, to see stray writes.
  static Edge literal[kMaxEdges + 2];
  static Edge fast[kMaxEdges + 2];
  const Edge guard{0xEE, 0xEE, 0x7EEE};
  literal[0] = fast[0] = guard;
  literal[count + 1] = fast[count + 1] = guard;
  for (uint32_t i = 1; i <= count; ++i) {
    const uint8_t* bytes = data + 1 + 4 * (i - 1);
    // Taken as two's complement on purpose, then shifted right
    // (arithmetically) to make ties: from the whole 32-bit range down to 0
    // and -1.
    const auto bits = static_cast<uint32_t>(bytes[0]) << 24 |
                      static_cast<uint32_t>(bytes[1]) << 16 | static_cast<uint32_t>(bytes[2]) << 8 |
                      bytes[3];
    const int32_t weight = static_cast<int32_t>(bits) >> shift;
    literal[i] = Edge{static_cast<uint8_t>(i & 0xFF), static_cast<uint8_t>(i >> 8), weight};
    fast[i] = literal[i];
  }

  pexolin::exchangeSortEdges(literal, count);
  static const auto order = std::make_unique<pexolin::FastOrder>();
  order->order(fast, count);
  for (uint32_t i = 0; i <= count + 1u; ++i) {
    FUZZ_REQUIRE(same(literal[i], fast[i]), "slot differs from the exchange sort");
  }
  return 0;
}
