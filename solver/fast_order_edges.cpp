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
// slots meets no lighter edge inside it, so the work goes per run: rank the
// runs' weights (a table for narrow spreads, a radix sort for wide ones),
// count the lighter edges dealt so far per weight rank, and keep each queue as
// a linked ring of slot numbers. A queue of one
// edge never changes, which spares most of the work on lists of distinct
// weights.
#include <cstdint>
#include <cstring>

#include "network/network_state.h"
#include "solver/order_edges.h"

namespace pexolin {
namespace {

// Spreads of weights below kNarrowSpread are ranked by direct addressing,
// wider ones by a radix sort with 11-bit digits, whose counting tables stay
// short.
constexpr uint32_t kNarrowSpread = 1u << 13;
constexpr uint32_t kDigitBits = 11;
constexpr uint32_t kDigitMask = (1u << kDigitBits) - 1;
constexpr uint32_t kMaxDigits = 3;  // 3 * 11 bits cover any 32-bit key

// With few ranks, the lighter-edge counts are kept as running totals: a
// query reads one, a count adds to the few above its rank. With many, they are
// kept per rank and per block of ranks: a count adds twice, a query at most a
// block's and a table's worth.
constexpr uint32_t kBlockBits = 6;
constexpr uint32_t kFewRanks = 1u << kBlockBits;

// Run r covers slots RunFirst[r] .. RunFirst[r + 1] - 1, all of one weight.
uint16_t RunFirst[kMaxEdges + 1];
int32_t RunWeight[kMaxEdges];
uint32_t RunKey[kMaxEdges];   // weight minus the least weight
uint16_t RunRank[kMaxEdges];  // index of its weight among the distinct ones
uint16_t SortedRuns[kMaxEdges];
uint16_t SpareRuns[kMaxEdges];
uint16_t Buckets[kMaxDigits][kDigitMask + 1];
uint16_t KeyEdges[kNarrowSpread];  // edges per key of a narrow spread
uint16_t KeyRank[kNarrowSpread];

// One queue per distinct weight, in ascending order. It ends up in
// Ring[start .. start + size); start is also the number of edges lighter than
// its weight. Only long queues use the fields behind size.
struct Queue {
  uint16_t start;
  uint16_t size;
  uint16_t fill;
  uint16_t front;        // slot number of its front edge
  uint16_t back;         // slot number of its back edge
  uint16_t lighterSeen;  // lighter edges dealt at its last append
};
Queue Queues[kMaxEdges];
uint16_t LongQueues[kMaxEdges];  // ranks of the queues of two or more edges
uint16_t DealtPerRank[kMaxEdges];
uint16_t DealtPerBlock[(kMaxEdges >> kBlockBits) + 1];
uint16_t NextSlot[kMaxEdges + 1];  // the long queues' rings
Edge Ring[kMaxEdges];

// Splits slots[1..count] (count >= 1) into runs. Returns the number of runs.
uint32_t findRuns(const Edge* slots, uint32_t count) {
  int32_t weight = slots[1].weight;
  RunFirst[0] = 1;
  RunWeight[0] = weight;
  uint32_t runs = 1;
  for (uint32_t s = 2; s <= count; ++s) {
    if (slots[s].weight == weight) continue;
    weight = slots[s].weight;
    RunFirst[runs] = static_cast<uint16_t>(s);
    RunWeight[runs] = weight;
    ++runs;
  }
  RunFirst[runs] = static_cast<uint16_t>(count + 1);
  return runs;
}

// Sets every run's key, its weight minus the least weight. Returns the
// greatest key.
uint32_t keyRuns(uint32_t runs) {
  int32_t least = RunWeight[0];
  int32_t most = least;
  for (uint32_t r = 1; r < runs; ++r) {
    if (RunWeight[r] < least) least = RunWeight[r];
    if (RunWeight[r] > most) most = RunWeight[r];
  }
  // Taken in unsigned 32 bits: with w >= least the difference is exact, even
  // across the whole int32 range.
  for (uint32_t r = 0; r < runs; ++r) {
    RunKey[r] = static_cast<uint32_t>(RunWeight[r]) - static_cast<uint32_t>(least);
  }
  return static_cast<uint32_t>(most) - static_cast<uint32_t>(least);
}

// Sorts the run numbers stably by key, least significant digit first, with as
// many digits as `spread` needs. Returns the sorted numbers (SortedRuns or
// SpareRuns).
const uint16_t* sortRuns(uint32_t runs, uint32_t spread) {
  uint32_t digits = 1;
  while (digits < kMaxDigits && (spread >> (digits * kDigitBits)) != 0) ++digits;
  uint16_t* to = SortedRuns;
  for (uint32_t d = 0; d < digits; ++d) {
    const uint32_t shift = d * kDigitBits;
    const uint32_t rest = spread >> shift;
    const uint32_t topDigit = rest < kDigitMask ? rest : kDigitMask;
    uint16_t* const buckets = Buckets[d];
    for (uint32_t b = 0; b <= topDigit; ++b) buckets[b] = 0;
    for (uint32_t r = 0; r < runs; ++r) ++buckets[(RunKey[r] >> shift) & kDigitMask];
    uint32_t place = 0;
    for (uint32_t b = 0; b <= topDigit; ++b) {
      const uint32_t n = buckets[b];
      buckets[b] = static_cast<uint16_t>(place);
      place += n;
    }
    if (d == 0) {
      for (uint32_t r = 0; r < runs; ++r) {
        to[buckets[RunKey[r] & kDigitMask]++] = static_cast<uint16_t>(r);
      }
      continue;
    }
    const uint16_t* const from = to;
    to = from == SortedRuns ? SpareRuns : SortedRuns;
    for (uint32_t k = 0; k < runs; ++k) {
      const uint16_t r = from[k];
      to[buckets[(RunKey[r] >> shift) & kDigitMask]++] = r;
    }
  }
  return to;
}

// Copies whole records as 64-bit words, padding included, which the compiler
// can move several at a time; a record-wise copy it moves one by one.
void copyEdges(const Edge* from, Edge* to, uint32_t count) {
  static_assert(sizeof(Edge) == sizeof(uint64_t));
  if (count < 2) {  // most runs: a loop's set-up would cost more
    if (count == 1) to[0] = from[0];
    return;
  }
  for (uint32_t k = 0; k < count; ++k) {
    uint64_t word;
    std::memcpy(&word, from + k, sizeof word);
    std::memcpy(to + k, &word, sizeof word);
  }
}

// Both rankings number the distinct weights, size their queues, rank every
// run and list the long queues, and copy the runs into Ring in ascending
// weight, stably, which leaves every queue of one edge in its final place.
// They return the number of distinct weights; *longQueues gets the number of
// long ones.

// For spread < kNarrowSpread: a table entry per key.
uint32_t rankNarrow(const Edge* slots, uint32_t runs, uint32_t spread, uint32_t* longQueues) {
  for (uint32_t key = 0; key <= spread; ++key) KeyEdges[key] = 0;
  for (uint32_t r = 0; r < runs; ++r) {
    KeyEdges[RunKey[r]] = static_cast<uint16_t>(KeyEdges[RunKey[r]] + RunFirst[r + 1] - RunFirst[r]);
  }
  uint32_t ranks = 0;
  uint32_t longOnes = 0;
  uint32_t place = 0;
  for (uint32_t key = 0; key <= spread; ++key) {
    const uint32_t size = KeyEdges[key];
    if (size == 0) continue;
    // fill serves as the copy cursor here; the deal starts it afresh.
    Queues[ranks] = Queue{static_cast<uint16_t>(place), static_cast<uint16_t>(size), 0, 0, 0, 0};
    if (size > 1) LongQueues[longOnes++] = static_cast<uint16_t>(ranks);
    KeyRank[key] = static_cast<uint16_t>(ranks);
    place += size;
    ++ranks;
  }
  for (uint32_t r = 0; r < runs; ++r) {
    const uint32_t rank = KeyRank[RunKey[r]];
    Queue& queue = Queues[rank];
    const uint32_t first = RunFirst[r];
    const uint32_t length = RunFirst[r + 1] - first;
    RunRank[r] = static_cast<uint16_t>(rank);
    copyEdges(slots + first, Ring + queue.start + queue.fill, length);
    queue.fill = static_cast<uint16_t>(queue.fill + length);
  }
  for (uint32_t i = 0; i < longOnes; ++i) Queues[LongQueues[i]].fill = 0;
  *longQueues = longOnes;
  return ranks;
}

// For any spread: walks the runs in sorted order.
uint32_t rankSorted(const Edge* slots, const uint16_t* sorted, uint32_t runs,
                    uint32_t* longQueues) {
  uint32_t ranks = 0;
  uint32_t longOnes = 0;
  uint32_t place = 0;
  uint32_t key = RunKey[sorted[0]];
  Queue* queue = &Queues[0];
  *queue = Queue{0, 0, 0, 0, 0, 0};
  for (uint32_t k = 0; k < runs; ++k) {
    const uint16_t r = sorted[k];
    if (RunKey[r] != key) {
      key = RunKey[r];
      if (queue->size > 1) LongQueues[longOnes++] = static_cast<uint16_t>(ranks);
      queue = &Queues[++ranks];
      *queue = Queue{static_cast<uint16_t>(place), 0, 0, 0, 0, 0};
    }
    const uint32_t first = RunFirst[r];
    const uint32_t length = RunFirst[r + 1] - first;
    RunRank[r] = static_cast<uint16_t>(ranks);
    queue->size = static_cast<uint16_t>(queue->size + length);
    copyEdges(slots + first, Ring + place, length);
    place += length;
  }
  if (queue->size > 1) LongQueues[longOnes++] = static_cast<uint16_t>(ranks);
  *longQueues = longOnes;
  return ranks + 1;
}

// Edges dealt so far whose rank is below `rank`.
uint32_t lighterDealt(uint32_t rank, uint32_t ranks) {
  if (ranks <= kFewRanks) return DealtPerRank[rank];  // running totals
  const uint32_t block = rank >> kBlockBits;
  uint32_t sum = 0;
  for (uint32_t b = 0; b < block; ++b) sum += DealtPerBlock[b];
  for (uint32_t i = block << kBlockBits; i < rank; ++i) sum += DealtPerRank[i];
  return sum;
}

void countDealt(uint32_t rank, uint32_t length, uint32_t ranks) {
  if (ranks <= kFewRanks) {
    for (uint32_t above = rank + 1; above < ranks; ++above) {
      DealtPerRank[above] = static_cast<uint16_t>(DealtPerRank[above] + length);
    }
    return;
  }
  DealtPerRank[rank] = static_cast<uint16_t>(DealtPerRank[rank] + length);
  DealtPerBlock[rank >> kBlockBits] =
      static_cast<uint16_t>(DealtPerBlock[rank >> kBlockBits] + length);
}

// Deals every run in slot order into the long queues, each kept as a ring of
// slot numbers linked through NextSlot: a rotation by one moves the front and
// back along one link, an append splices the run in behind the back.
void dealRuns(uint32_t runs, uint32_t ranks) {
  for (uint32_t i = 0; i < ranks; ++i) DealtPerRank[i] = 0;
  for (uint32_t b = 0; b <= (ranks >> kBlockBits); ++b) DealtPerBlock[b] = 0;
  for (uint32_t r = 0; r < runs; ++r) {
    const uint32_t rank = RunRank[r];
    Queue& queue = Queues[rank];
    const uint32_t first = RunFirst[r];
    const uint32_t end = RunFirst[r + 1];
    if (queue.size > 1) {
      const uint32_t lighter = lighterDealt(rank, ranks);
      uint32_t front = first;
      if (queue.fill > 0) {
        front = queue.front;
        uint32_t back = queue.back;
        for (uint32_t steps = (lighter - queue.lighterSeen) % queue.fill; steps > 0; --steps) {
          back = front;
          front = NextSlot[front];
        }
        NextSlot[back] = static_cast<uint16_t>(first);
      }
      for (uint32_t s = first; s + 1 < end; ++s) NextSlot[s] = static_cast<uint16_t>(s + 1);
      NextSlot[end - 1] = static_cast<uint16_t>(front);
      queue.front = static_cast<uint16_t>(front);
      queue.back = static_cast<uint16_t>(end - 1);
      queue.fill = static_cast<uint16_t>(queue.fill + (end - first));
      queue.lighterSeen = static_cast<uint16_t>(lighter);
    }
    countDealt(rank, end - first, ranks);
  }
}

// Writes every long queue into its place in Ring, front first, then Ring back
// into slots[1..count]. Every lighter edge has been dealt by then, queue.start
// of them, so each ring still turns by the ones since its last append.
void emitQueues(Edge* slots, uint32_t count, uint32_t longQueues) {
  for (uint32_t i = 0; i < longQueues; ++i) {
    const Queue& queue = Queues[LongQueues[i]];
    uint32_t slot = queue.front;
    for (uint32_t steps = (queue.start - queue.lighterSeen) % queue.size; steps > 0; --steps) {
      slot = NextSlot[slot];
    }
    Edge* const out = Ring + queue.start;
    for (uint32_t k = 0; k < queue.size; ++k) {
      out[k] = slots[slot];
      slot = NextSlot[slot];
    }
  }
  copyEdges(Ring, slots + 1, count);
}

}  // namespace

void fastOrderEdges(Edge* slots, uint16_t count) {
  if (count < 2) return;
  const uint32_t runs = findRuns(slots, count);
  if (runs == 1) return;  // one weight: the exchange sort exchanges nothing
  const uint32_t spread = keyRuns(runs);
  uint32_t longQueues = 0;
  const uint32_t ranks = spread < kNarrowSpread
                             ? rankNarrow(slots, runs, spread, &longQueues)
                             : rankSorted(slots, sortRuns(runs, spread), runs, &longQueues);
  if (longQueues > 0) dealRuns(runs, ranks);
  emitQueues(slots, count, longQueues);
}

}  // namespace pexolin
