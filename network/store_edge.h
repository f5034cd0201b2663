// How the load writes an edge into its slot: two ways that must leave the
// same bytes, padding included, so that a table of edges has the same bytes
// whichever way it was filled.
#ifndef PEXOLIN_NETWORK_STORE_EDGE_H_
#define PEXOLIN_NETWORK_STORE_EDGE_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "network/network_state.h"

namespace pexolin {

// Whether an Edge is, in memory, the one little-endian word storeEdgeAsWord
// writes.
inline constexpr bool kEdgeIsOneWord = std::endian::native == std::endian::little &&
                                       sizeof(Edge) == 8 && offsetof(Edge, to) == 1 &&
                                       offsetof(Edge, weight) == 4;

// Member by member, the padding zeroed first: right on every machine.
inline void storeEdgeByMembers(Edge* slot, int32_t from, int32_t to, int32_t weight) {
  std::memset(slot, 0, sizeof *slot);
  slot->from = static_cast<uint8_t>(from);
  slot->to = static_cast<uint8_t>(to);
  slot->weight = weight;
}

// As one word, which the compiler writes several at a time in a row of free
// pairs (member by member a pair takes three stores, at twice the time).
// Right only where kEdgeIsOneWord.
inline void storeEdgeAsWord(Edge* slot, int32_t from, int32_t to, int32_t weight) {
  const uint64_t word = static_cast<uint64_t>(static_cast<uint8_t>(from)) |
                        static_cast<uint64_t>(static_cast<uint8_t>(to)) << 8 |
                        static_cast<uint64_t>(static_cast<uint32_t>(weight)) << 32;
  std::memcpy(slot, &word, sizeof word);
}

// Stores the edge (from, to, weight) in `slot`, its padding 0 as well.
inline void storeEdge(Edge* slot, int32_t from, int32_t to, int32_t weight) {
  if constexpr (kEdgeIsOneWord) {
    storeEdgeAsWord(slot, from, to, weight);
  } else {
    storeEdgeByMembers(slot, from, to, weight);
  }
}

}  // namespace pexolin

#endif  // PEXOLIN_NETWORK_STORE_EDGE_H_
