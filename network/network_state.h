// The program's one set of tables and counters, shared by every phase. All of
// it is fixed in size and lives in static storage; nothing is allocated.
//
// Tables are indexed from 1, as node numbers and edge slots are; index 0 of
// each table is never used.
#ifndef PEXOLIN_NETWORK_NETWORK_STATE_H_
#define PEXOLIN_NETWORK_NETWORK_STATE_H_

#include <cstdint>

namespace pexolin {

inline constexpr uint16_t kMaxNodes = 100;
inline constexpr uint16_t kMaxEdges = 5000;

// One entry of the edge list.
struct Edge {
  uint8_t from;  // first node, as the line names it
  uint8_t to;    // second node
  // selectedCost - unselectedCost of an input line, 0 for a completion pair.
  // Held in 32 bits: the difference of two 16-bit costs can reach +-65535,
  // and a 16-bit weight would wrap to the wrong sign.
  int32_t weight;
};

struct NetworkState {
  // While loading: the pair is named by an input line. From the selection on:
  // the pair is selected. Always set in both orientations.
  bool PairMarks[kMaxNodes + 1][kMaxNodes + 1];
  Edge EdgeList[kMaxEdges + 1];       // slots 1..EdgeCount in use
  uint8_t NodeLabels[kMaxNodes + 1];  // group labels of the selection
  uint16_t NodeCount;
  uint16_t EdgeCount;
  uint16_t UnionCount;
  int32_t TotalCost;
};

extern NetworkState Network;

// Sets every table entry and counter of Network to zero.
void zeroNetworkState();

}  // namespace pexolin

#endif  // PEXOLIN_NETWORK_NETWORK_STATE_H_
