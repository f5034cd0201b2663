// The exchange sort's result without its count^2 / 2 comparisons.
//
// Deal the edges in slot order into one queue per weight: dealing an edge
// appends it at the back of its weight's queue and rotates every non-empty
// queue of a greater weight by one (its front edge moves to its back). The
// queues joined in ascending weight are exactly what the exchange sort leaves.
//
// Only the sum of the rotations a queue meets between two of its appends
// matters, and that sum is the number of lighter edges dealt in between,
// taken modulo the queue's length. A run of equal weights in neighbouring
// slots meets no lighter edge inside it, so the work is done per run: sort the
// runs' weights (radix sort), count the lighter edges dealt so far with a
// Fenwick tree over the weight ranks, and keep each queue as a ring in its
// final place.
#include <cstdint>

#include "network/network_state.h"
#include "solver/order_edges.h"

namespace pexolin {
namespace {

constexpr uint32_t kDigitBits = 11;
constexpr uint32_t kDigitMask = (1u << kDigitBits) - 1;

// Per run of equal weights in neighbouring slots; run r covers slots
// RunFirst[r] .. RunFirst[r + 1] - 1.
uint16_t RunFirst[kMaxEdges + 1];
uint32_t RunKey[kMaxEdges];    // weight minus the least weight
uint16_t RunRank[kMaxEdges];   // index of its weight among the distinct ones
uint16_t SortedRuns[kMaxEdges];
uint16_t SpareRuns[kMaxEdges];
uint16_t Buckets[kDigitMask + 1];

// Per distinct weight, in ascending order. The queue's ring lives in
// Ring[QueueStart .. QueueStart + QueueSize), where it ends up in the result;
// QueueStart is also the number of edges lighter than the queue's weight.
uint16_t QueueStart[kMaxEdges];
uint16_t QueueSize[kMaxEdges];
uint16_t QueueFill[kMaxEdges];
uint16_t QueueFront[kMaxEdges];
uint16_t LighterSeen[kMaxEdges];  // lighter edges dealt at its last append
uint16_t Fenwick[kMaxEdges + 1];  // edges dealt per rank, indexed rank + 1
Edge Ring[kMaxEdges];

// Splits slots[1..count] (count >= 1) into runs. Returns the number of runs.
uint32_t findRuns(const Edge* slots, uint32_t count) {
  uint32_t runs = 0;
  RunFirst[runs++] = 1;
  for (uint32_t s = 2; s <= count; ++s) {
    if (slots[s].weight != slots[s - 1].weight) RunFirst[runs++] = static_cast<uint16_t>(s);
  }
  RunFirst[runs] = static_cast<uint16_t>(count + 1);
  return runs;
}

// Sorts the run numbers stably by weight, least significant digit first, with
// only as many digits as the spread of the weights needs. Returns the sorted
// numbers (SortedRuns or SpareRuns).
const uint16_t* sortRuns(const Edge* slots, uint32_t runs) {
  int32_t least = slots[RunFirst[0]].weight;
  int32_t most = least;
  for (uint32_t r = 1; r < runs; ++r) {
    const int32_t w = slots[RunFirst[r]].weight;
    if (w < least) least = w;
    if (w > most) most = w;
  }
  // Both differences are taken in unsigned 32 bits: with w >= least they are
  // exact, even across the whole int32 range.
  const uint32_t spread = static_cast<uint32_t>(most) - static_cast<uint32_t>(least);
  for (uint32_t r = 0; r < runs; ++r) {
    RunKey[r] = static_cast<uint32_t>(slots[RunFirst[r]].weight) - static_cast<uint32_t>(least);
    SortedRuns[r] = static_cast<uint16_t>(r);
  }
  uint16_t* from = SortedRuns;
  uint16_t* to = SpareRuns;
  for (uint32_t shift = 0;; shift += kDigitBits) {
    const uint32_t rest = spread >> shift;
    const uint32_t topDigit = rest < kDigitMask ? rest : kDigitMask;
    for (uint32_t b = 0; b <= topDigit; ++b) Buckets[b] = 0;
    for (uint32_t k = 0; k < runs; ++k) ++Buckets[(RunKey[from[k]] >> shift) & kDigitMask];
    uint32_t place = 0;
    for (uint32_t b = 0; b <= topDigit; ++b) {
      const uint32_t n = Buckets[b];
      Buckets[b] = static_cast<uint16_t>(place);
      place += n;
    }
    for (uint32_t k = 0; k < runs; ++k) {
      const uint16_t r = from[k];
      to[Buckets[(RunKey[r] >> shift) & kDigitMask]++] = r;
    }
    uint16_t* const done = to;
    to = from;
    from = done;
    if (rest <= kDigitMask) return from;  // this was the top digit
  }
}

// Numbers the distinct weights, sizes their queues and ranks every run.
// Returns the number of distinct weights.
uint32_t rankWeights(const uint16_t* sorted, uint32_t runs) {
  uint32_t ranks = 0;
  uint32_t place = 0;
  for (uint32_t k = 0; k < runs; ++k) {
    const uint16_t r = sorted[k];
    if (k == 0 || RunKey[r] != RunKey[sorted[k - 1]]) {
      QueueStart[ranks] = static_cast<uint16_t>(place);
      QueueSize[ranks] = 0;
      QueueFill[ranks] = 0;
      QueueFront[ranks] = 0;
      LighterSeen[ranks] = 0;
      ++ranks;
    }
    const uint32_t length = RunFirst[r + 1] - RunFirst[r];
    RunRank[r] = static_cast<uint16_t>(ranks - 1);
    QueueSize[ranks - 1] = static_cast<uint16_t>(QueueSize[ranks - 1] + length);
    place += length;
  }
  return ranks;
}

// Edges dealt so far whose rank is below `rank`.
uint32_t lighterDealt(uint32_t rank) {
  uint32_t sum = 0;
  for (uint32_t i = rank; i > 0; i &= i - 1) sum += Fenwick[i];
  return sum;
}

void countDealt(uint32_t rank, uint32_t n, uint32_t ranks) {
  // i & (0 - i) is the lowest set bit of i; the negation wraps on purpose.
  for (uint32_t i = rank + 1; i <= ranks; i += i & (0u - i)) {
    Fenwick[i] = static_cast<uint16_t>(Fenwick[i] + n);
  }
}

// Moves `steps` front edges of a queue that is not yet full to its back.
void rotateQueue(uint32_t rank, uint32_t steps) {
  Edge* const ring = Ring + QueueStart[rank];
  const uint32_t size = QueueSize[rank];
  const uint32_t fill = QueueFill[rank];
  uint32_t front = QueueFront[rank];
  uint32_t back = front + fill;
  if (back >= size) back -= size;
  for (; steps > 0; --steps) {
    ring[back] = ring[front];
    if (++back == size) back = 0;
    if (++front == size) front = 0;
  }
  QueueFront[rank] = static_cast<uint16_t>(front);
}

void appendRun(const Edge* slots, uint32_t run) {
  const uint32_t rank = RunRank[run];
  Edge* const ring = Ring + QueueStart[rank];
  const uint32_t size = QueueSize[rank];
  uint32_t back = QueueFront[rank] + QueueFill[rank];
  if (back >= size) back -= size;
  const uint32_t first = RunFirst[run];
  const uint32_t end = RunFirst[run + 1];
  for (uint32_t s = first; s < end; ++s) {
    ring[back] = slots[s];
    if (++back == size) back = 0;
  }
  QueueFill[rank] = static_cast<uint16_t>(QueueFill[rank] + (end - first));
}

// Deals every run in slot order into the rings, with the rotations each queue
// meets before its appends.
void dealRuns(const Edge* slots, uint32_t runs, uint32_t ranks, bool anyLongQueue) {
  if (!anyLongQueue) {
    // Queues of one edge never change under rotation.
    for (uint32_t r = 0; r < runs; ++r) appendRun(slots, r);
    return;
  }
  for (uint32_t i = 1; i <= ranks; ++i) Fenwick[i] = 0;
  for (uint32_t r = 0; r < runs; ++r) {
    const uint32_t rank = RunRank[r];
    if (QueueSize[rank] > 1) {
      const uint32_t lighter = lighterDealt(rank);
      const uint32_t fill = QueueFill[rank];
      if (fill > 0) rotateQueue(rank, (lighter - LighterSeen[rank]) % fill);
      LighterSeen[rank] = static_cast<uint16_t>(lighter);
    }
    appendRun(slots, r);
    countDealt(rank, RunFirst[r + 1] - RunFirst[r], ranks);
  }
  // Every lighter edge has been dealt by now: QueueStart of them. A full ring
  // rotates by moving its front alone.
  for (uint32_t rank = 0; rank < ranks; ++rank) {
    const uint32_t size = QueueSize[rank];
    if (size < 2) continue;
    const uint32_t steps = (QueueStart[rank] - LighterSeen[rank]) % size;
    uint32_t front = QueueFront[rank] + steps;
    if (front >= size) front -= size;
    QueueFront[rank] = static_cast<uint16_t>(front);
  }
}

// Copies every queue, front first, into its place in slots[1..].
void emitQueues(Edge* slots, uint32_t ranks) {
  for (uint32_t rank = 0; rank < ranks; ++rank) {
    const Edge* const ring = Ring + QueueStart[rank];
    Edge* out = slots + 1 + QueueStart[rank];
    const uint32_t size = QueueSize[rank];
    const uint32_t front = QueueFront[rank];
    for (uint32_t k = front; k < size; ++k) *out++ = ring[k];
    for (uint32_t k = 0; k < front; ++k) *out++ = ring[k];
  }
}

}  // namespace

void fastOrderEdges(Edge* slots, uint16_t count) {
  if (count < 2) return;
  const uint32_t runs = findRuns(slots, count);
  if (runs == 1) return;  // one weight: the exchange sort exchanges nothing
  const uint16_t* const sorted = sortRuns(slots, runs);
  const uint32_t ranks = rankWeights(sorted, runs);
  dealRuns(slots, runs, ranks, ranks < count);
  emitQueues(slots, ranks);
}

}  // namespace pexolin
