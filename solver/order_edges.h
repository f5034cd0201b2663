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

// The exchange sort's result in a few steps per edge, over tables of its own
// (about 100 KB): one FastOrder per run state, used by one run at a time.
class FastOrder {
 public:
  // Leaves slots[1..count] exactly as exchangeSortEdges does, ties included,
  // in a few steps per edge and per run of equal neighbouring weights; a
  // weight that repeats adds a pass over kMaxEdges / 64 words, and each of
  // its runs at most a step per 64 edges of that weight. Requires
  // count <= kMaxEdges.
  void order(Edge* slots, uint16_t count);

  // Leaves slots[1..count] exactly as exchangeSortEdges does when the last
  // `zeros` of them (zeros <= count) all weigh 0, ordering only the ones in
  // front: the exchange sort takes each edge of that tail to the end of the
  // weight-0 edges and turns every run of one positive weight by one place
  // (its first edge goes to its end). Requires count <= kMaxEdges.
  void orderWithZeroTail(Edge* slots, uint16_t count, uint16_t zeros);

 private:
  static constexpr uint32_t kMaxDigitBits = 13;                 // three digits cover any 32-bit key
  static constexpr uint32_t kMaxWords = (kMaxEdges + 64) / 64;  // bits for slots 0..kMaxEdges
  // A digit of few values sends long chains of counts through one counter,
  // each waiting for the last one's store, so it is counted in four quarters
  // of the indices apart, each with counters of its own.
  static constexpr uint32_t kQuarters = 4;
  // Only a digit of fewer values than a 64th of the units is counted so: the
  // quarters' counters cost four times as many to clear and add up.
  static constexpr uint32_t kMaxQuarteredValues = kMaxEdges / 64;

  void sortByDigit(uint32_t count, const uint16_t* from, uint16_t* to, uint32_t shift,
                   uint32_t mask, uint32_t top);
  const uint16_t* sortByKey(uint32_t count, uint32_t spread);
  uint32_t lighterBelow(uint32_t s) const;
  void buildQueue(const Edge* slots, const uint16_t* queue, uint32_t start, uint32_t size);
  void markLighter(const uint16_t* from, const uint16_t* end);
  const uint16_t* sortIndices(const Edge* edges, uint32_t count, int32_t least, uint32_t runs,
                              uint32_t spread);

  // Index s is slot s + 1 of the list. Run r covers the indices RunFirst[r]
  // .. RunFirst[r + 1] - 1, all of one weight.
  uint16_t RunFirst[kMaxEdges + 1];
  // The sort's units are the runs when they are long, else the indices, and
  // Key holds each one's weight minus the least weight.
  uint32_t Key[kMaxEdges];
  uint16_t Sorted[kMaxEdges];
  uint16_t Spare[kMaxEdges];
  uint16_t Order[kMaxEdges];  // the indices of the sorted runs, run by run
  uint16_t Buckets[1u << kMaxDigitBits];
  uint16_t QuarterBuckets[kQuarters][kMaxQuarteredValues];

  uint64_t Lighter[kMaxWords];  // bit s: slot s holds an edge of a queue already built
  uint16_t LighterPerWord[kMaxWords];
  uint16_t LighterBelowWord[kMaxWords];
  uint64_t Held[kMaxWords];  // the places of the queue being built, not yet taken
  Edge Ring[kMaxEdges];
  uint16_t
      Turns[kMaxEdges];  // entry k: the lighter edges dealt between a queue's edges k - 1 and k
  Edge Positives[kMaxEdges];  // the positive edges while the zero tail moves
};

// The ordering phase: orders network.EdgeList[1..EdgeCount] exactly as
// exchangeSortEdges does, its last `completionPairs` slots (weight 0 all, as
// the load put them there) taken as a zero tail.
void orderEdges(NetworkState& network, uint16_t completionPairs, FastOrder& order);

}  // namespace pexolin

#endif  // PEXOLIN_SOLVER_ORDER_EDGES_H_
