// Every place where the program can stop has its own location, printed in the
// stop message as "SSSS:OOOO": the segment names the phase, the offset the
// check within it. The values are part of the program's interface (README
// lists them): never renumber a site, only add new ones.
#ifndef PEXOLIN_HOST_CHECK_SITES_H_
#define PEXOLIN_HOST_CHECK_SITES_H_

#include <cstdint>

namespace pexolin {

enum class Site : uint32_t {
  // Segment 0001: the load phase.
  LoadOpen = 0x0001'0001,            // opening the input file
  LoadNodeCount = 0x0001'0002,       // header: node count 0..65535
  LoadEdgeCount = 0x0001'0003,       // header: edge count 0..65535
  LoadHeader = 0x0001'0004,          // header line read
  LoadEdgeBound = 0x0001'0005,       // edge count as a loop bound, 0..32767
  LoadSlot = 0x0001'0006,            // edge line needs a slot 1..5000
  LoadFrom = 0x0001'0007,            // edge line: first node 0..255
  LoadTo = 0x0001'0008,              // edge line: second node 0..255
  LoadSelectedCost = 0x0001'0009,    // edge line: selected cost, 16-bit
  LoadUnselectedCost = 0x0001'000A,  // edge line: unselected cost, 16-bit
  LoadEdgeLine = 0x0001'000B,        // edge line read
  LoadMarkFrom = 0x0001'000C,        // first node names a node 1..100
  LoadMarkTo = 0x0001'000D,          // second node names a node 1..100
  LoadClose = 0x0001'000E,           // closing the input file
  LoadNodeBound = 0x0001'000F,       // node count as a loop bound, 0..32767
  CompletionNode = 0x0001'0010,      // completion: a pair beyond node 100
  CompletionSlot = 0x0001'0011,      // completion pair needs a slot 1..5000

  // Segment 0002: ordering.
  OrderSlots = 0x0002'0001,  // edge count within the table

  // Segment 0003: pair selection.
  SelectSlots = 0x0003'0001,         // edge count within the table
  SelectLabel = 0x0003'0002,         // node count within the label table
  SelectFrom = 0x0003'0003,          // merge scan: first node 1..100
  SelectTo = 0x0003'0004,            // merge scan: second node 1..100
  SelectNegativeFrom = 0x0003'0005,  // negative edge: first node 1..100
  SelectNegativeTo = 0x0003'0006,    // negative edge: second node 1..100

  // Segment 0004: charging (the second reading of the input).
  ChargeOpen = 0x0004'0001,
  ChargeNodeCount = 0x0004'0002,
  ChargeEdgeCount = 0x0004'0003,
  ChargeHeader = 0x0004'0004,
  ChargeFrom = 0x0004'0005,  // first node 0..65535
  ChargeTo = 0x0004'0006,    // second node 0..65535
  ChargeSelectedCost = 0x0004'0007,
  ChargeUnselectedCost = 0x0004'0008,
  ChargeEdgeLine = 0x0004'0009,
  ChargePairTo = 0x0004'000A,    // second node 1..100
  ChargePairFrom = 0x0004'000B,  // first node 1..100
  ChargeClose = 0x0004'000C,

  // Segment 0005: the result file.
  ResultCreate = 0x0005'0001,
  ResultClose = 0x0005'0002,  // the buffered line goes out here
};

}  // namespace pexolin

#endif  // PEXOLIN_HOST_CHECK_SITES_H_
