// The fast ordering against the literal exchange sort: both must leave every
// record in the same slot, equal weights included, and touch nothing outside
// slots 1..count.
//
// Input: byte 0 narrows the weights (more ties the higher it is); then four
// bytes per edge: from, to, and a 16-bit weight.
#include <cstdint>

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
  const uint32_t shift = data[0] & 15;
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
    // Narrowed on purpose: the two bytes are a 16-bit two's-complement
    // weight, shifted right (arithmetically) to make ties.
    const auto weight = static_cast<int16_t>(static_cast<uint16_t>(bytes[2] << 8 | bytes[3]));
    literal[i] = Edge{bytes[0], bytes[1], static_cast<int16_t>(weight >> shift)};
    fast[i] = literal[i];
  }

  pexolin::exchangeSortEdges(literal, count);
  pexolin::fastOrderEdges(fast, count);
  for (uint32_t i = 0; i <= count + 1u; ++i) {
    FUZZ_REQUIRE(same(literal[i], fast[i]), "slot differs from the exchange sort");
  }
  return 0;
}
