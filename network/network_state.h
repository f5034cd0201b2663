// The network a run works on: the edge list, the pairs, the node labels and
// the counters. Fixed in size, nothing allocated; the run state that holds it
// (frame/run_state.h) belongs to whoever runs the phases, and each phase is
// handed what it works on.
//
// Tables are indexed from 1, as node numbers and edge slots are; index 0 of
// each table is never used.
#ifndef PEXOLIN_NETWORK_NETWORK_STATE_H_
#define PEXOLIN_NETWORK_NETWORK_STATE_H_

#include <cstdint>
#include <cstring>

#include "host/check_sites.h"  // the tables' sizes, kMaxNodes and kMaxEdges

namespace pexolin {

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
  // The pairs the input's edge lines name, filled by the load for its
  // completion. Always set in both orientations.
  bool NamedPairs[kMaxNodes + 1][kMaxNodes + 1];
  // The selected pairs, filled by the selection and charged by the last
  // phase. Always set in both orientations.
  bool PairMarks[kMaxNodes + 1][kMaxNodes + 1];
  Edge EdgeList[kMaxEdges + 1];       // slots 1..EdgeCount in use, the rest undefined
  uint8_t NodeLabels[kMaxNodes + 1];  // group labels of the selection
  uint16_t NodeCount;                 // from the load's header
  uint16_t EdgeCount;                 // slots in use: the edge lines, then the completion pairs
  uint16_t UnionCount;
  int32_t TotalCost;
};

// Readies `network` for a run: the pairs, the labels and the counters zero.
// The edge list is left as it is: the load writes every slot it puts in use
// before any phase reads it, and nobody reads a slot beyond EdgeCount; its
// 40 KB would be a third of a small file's time.
inline void clearForRun(NetworkState& network) {
  std::memset(network.NamedPairs, 0, sizeof network.NamedPairs);
  std::memset(network.PairMarks, 0, sizeof network.PairMarks);
  std::memset(network.NodeLabels, 0, sizeof network.NodeLabels);
  network.NodeCount = 0;
  network.EdgeCount = 0;
  network.UnionCount = 0;
  network.TotalCost = 0;
}

}  // namespace pexolin

#endif  // PEXOLIN_NETWORK_NETWORK_STATE_H_
