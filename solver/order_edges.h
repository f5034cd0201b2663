// Puts the edge list in ascending order of weight, so that the selection
// meets the cheapest edges first. Edges of equal weight end in the order the
// exchange sort below leaves them in; the selection, and with repeated pairs
// the answer, depend on that order, so it is part of the program's behaviour.
#ifndef PEXOLIN_SOLVER_ORDER_EDGES_H_
#define PEXOLIN_SOLVER_ORDER_EDGES_H_

#include <cstdint>

#include "network/network_state.h"

namespace pexolin {

// The exchange sort over slots[1..count]: for every i < j in order, the
// records in slots i and j are exchanged when slot i is heavier. Requires
// count <= kMaxEdges.
void exchangeSortEdges(Edge* slots, uint16_t count);

// Leaves slots[1..count] exactly as exchangeSortEdges does, ties included,
// in a few steps per edge and per run of equal neighbouring weights; a weight
// that repeats adds a pass over kMaxEdges / 64 words, and each of its runs at
// most a step per 64 edges of that weight.
// Fixed static scratch storage. Requires count <= kMaxEdges; not reentrant.
void fastOrderEdges(Edge* slots, uint16_t count);

// Leaves slots[1..count] exactly as exchangeSortEdges does when the last
// `zeros` of them (zeros <= count) all weigh 0, ordering only the ones in
// front: the exchange sort takes each edge of that tail to the end of the
// weight-0 edges and turns every run of one positive weight by one place
// (its first edge goes to its end). Requires count <= kMaxEdges; not
// reentrant.
void orderWithZeroTail(Edge* slots, uint16_t count, uint16_t zeros);

// Orders Network.EdgeList[1..EdgeCount] exactly as exchangeSortEdges does,
// the completion pairs behind the edge lines (weight 0 all) taken as a zero
// tail.
void orderEdges();

}  // namespace pexolin

#endif  // PEXOLIN_SOLVER_ORDER_EDGES_H_
