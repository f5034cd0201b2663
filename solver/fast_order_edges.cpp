// The exchange sort's result without its count^2 / 2 comparisons.
//
// Deal the edges in slot order into one queue per weight: dealing an edge
// appends it at the back of its weight's queue and rotates every non-empty
// queue of a greater weight by one (its front edge moves to its back). The
// queues joined in ascending weight are exactly what the exchange sort leaves.
//
// A queue only needs the sum of the rotations it meets between two of its
// appends: the number of lighter edges dealt in between. Equal weights in
// neighbouring slots meet none, so the work goes per run of them. A stable
// sort of the runs by weight gives every queue its place in the result, and
// a queue of one edge is done there. One pass in slot order then counts, per
// weight rank and per block of ranks, the lighter edges dealt before each run
// of a longer queue.
//
// A longer queue is built backwards, from its last run to its first, over the
// places it fills: undoing an append takes the run's edges from the back of
// the queue, backwards; undoing a rotation by t moves the back t held places
// back, cyclically. The places not yet taken are bits of a word per 64, so a
// move costs a step per word, and counting within a word is done on its bits
// at once: a turn by t costs no more than t / 64 + 1 steps, whatever t is.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#include "network/network_state.h"
#include "solver/order_edges.h"

namespace pexolin {
namespace {

constexpr uint32_t kMaxDigitBits = 13;  // three digits cover any 32-bit key
constexpr uint32_t kBlockBits = 6;      // ranks per block of lighter-edge counts

// Run r covers slots Runs[r].first .. Runs[r + 1].first - 1, all of one
// weight.
struct Run {
  uint16_t first;
  uint16_t rank;  // index of its weight among the distinct ones
  uint16_t turn;  // lighter edges dealt since its queue's run before
  uint16_t prev;  // its queue's run before
};
Run Runs[kMaxEdges + 1];
uint32_t RunKey[kMaxEdges];  // weight minus the least weight
uint16_t SortedRuns[kMaxEdges];
uint16_t SpareRuns[kMaxEdges];
uint16_t Buckets[1u << kMaxDigitBits];

// One queue per distinct weight, in ascending order. It ends in
// Ring[start .. start + size); start is also the number of lighter edges.
struct Queue {
  uint16_t start;
  uint16_t size;
  uint16_t lighterSeen;  // lighter edges dealt before its last run
  uint16_t lastRun;
  uint16_t dealt;        // its edges dealt so far
};
Queue Queues[kMaxEdges];
uint16_t DealtPerBlock[(kMaxEdges >> kBlockBits) + 1];
uint64_t Held[kMaxEdges / 64 + kMaxEdges / 2];  // a part word per queue at most
Edge Ring[kMaxEdges];

// Sorts the runs stably by key, least significant digit first, in as few
// digits as the spread needs, of equal widths.
const uint16_t* sortRuns(uint32_t runs, uint32_t spread) {
  const uint32_t width = std::bit_width(spread);
  const uint32_t digits = (width + kMaxDigitBits - 1) / kMaxDigitBits;
  const uint32_t bits = (width + digits - 1) / digits;
  const uint32_t mask = (1u << bits) - 1;
  uint16_t* from = SpareRuns;
  uint16_t* to = SortedRuns;
  for (uint32_t shift = 0; shift < width; shift += bits) {
    std::swap(from, to);
    const uint32_t top = std::min(spread >> shift, mask);
    std::fill(Buckets, Buckets + top + 1, uint16_t{0});
    for (uint32_t r = 0; r < runs; ++r) ++Buckets[(RunKey[r] >> shift) & mask];
    uint16_t place = 0;
    for (uint32_t b = 0; b <= top; ++b) place = static_cast<uint16_t>(place + std::exchange(Buckets[b], place));
    for (uint32_t k = 0; k < runs; ++k) {
      const uint16_t r = shift == 0 ? static_cast<uint16_t>(k) : from[k];
      to[Buckets[(RunKey[r] >> shift) & mask]++] = r;
    }
  }
  return to;
}

uint32_t lighterDealt(uint32_t rank) {
  const uint32_t block = rank >> kBlockBits;
  uint32_t sum = 0;
  for (uint32_t b = 0; b < block; ++b) sum += DealtPerBlock[b];
  for (uint32_t i = block << kBlockBits; i < rank; ++i) sum += Queues[i].dealt;
  return sum;
}

// Byte i of the result: the set bits of x in its bytes 0 .. i.
uint64_t bitsUpToByte(uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555;
  x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
  return ((x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F) * 0x0101010101010101;
}

struct ByteSelect {
  uint8_t bit[256][8];  // [byte][rank]: its set bit with rank set bits below
};
constexpr ByteSelect kByteSelect = [] {
  ByteSelect table{};
  for (uint32_t byte = 0; byte < 256; ++byte) {
    uint32_t rank = 0;
    for (uint8_t bit = 0; bit < 8; ++bit) {
      if ((byte >> bit) & 1) table.bit[byte][rank++] = bit;
    }
  }
  return table;
}();

// The set bit of x with `rank` set bits below it; sums = bitsUpToByte(x).
uint32_t selectBit(uint64_t x, uint64_t sums, uint32_t rank) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kTops = 0x8080808080808080;
  // A byte's top bit stays set where its sum exceeds rank. No byte borrows
  // from the next: no sum, and no rank + 1, is above 64.
  const uint32_t byte = std::countr_zero(((sums | kTops) - (rank + 1) * kOnes) & kTops) / 8;
  const uint32_t below = static_cast<uint32_t>((sums << 8) >> (8 * byte)) & 0xFF;
  return 8 * byte + kByteSelect.bit[(x >> (8 * byte)) & 0xFF][rank - below];
}

// Builds a queue of two or more edges backwards into Ring. Its place p is bit
// size - 1 - p of `held`, so that going backwards over the places goes up the
// bits; a bit stays set until its place is taken. x holds the set bits of
// word w from the back of the queue up.
void undealQueue(const Edge* slots, const Queue& queue, uint64_t* held) {
  const uint32_t words = (queue.size + 63) / 64;
  for (uint32_t i = 0; i < words; ++i) {
    const uint32_t n = std::min(queue.size - 64 * i, 64u);
    held[i] = n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
  }
  // Every lighter edge has been dealt at the end, queue.start of them: the
  // queue still turns by those since its last run.
  const uint32_t back = (queue.start - queue.lighterSeen) % queue.size;
  uint32_t w = back / 64;
  uint64_t x = held[w] & (~uint64_t{0} << (back % 64));
  uint64_t taken = 0;  // bits of word w taken, still set in held[w]
  uint32_t left = queue.size;
  Edge* const last = Ring + queue.start + queue.size - 1;
  for (uint32_t r = queue.lastRun;; r = Runs[r].prev) {
    const uint32_t first = Runs[r].first;
    const uint32_t length = Runs[r + 1].first - first;
    for (uint32_t k = length; k-- > 0;) {
      while (x == 0) {
        held[w] &= ~taken;
        taken = 0;
        w = w + 1 == words ? 0 : w + 1;
        x = held[w];
      }
      *(last - 64 * w - std::countr_zero(x)) = slots[first + k];
      taken |= x & -x;
      x &= x - 1;
    }
    left -= length;
    if (left == 0) return;
    uint32_t turn = Runs[r].turn;
    if (turn >= left) turn %= left;  // rarely: most turns are short
    uint64_t sums = bitsUpToByte(x);
    while ((sums >> 56) <= turn) {
      turn -= static_cast<uint32_t>(sums >> 56);
      held[w] &= ~taken;
      taken = 0;
      w = w + 1 == words ? 0 : w + 1;
      x = held[w];
      sums = bitsUpToByte(x);
    }
    x &= ~uint64_t{0} << selectBit(x, sums, turn);
  }
}

}  // namespace

void fastOrderEdges(Edge* slots, uint16_t count) {
  if (count < 2) return;
  uint32_t runs = 0;
  int32_t least = slots[1].weight;
  int32_t most = least;
  for (uint32_t s = 1; s <= count; ++s) {
    if (s > 1 && slots[s].weight == slots[s - 1].weight) continue;
    Runs[runs++].first = static_cast<uint16_t>(s);
    least = std::min(least, slots[s].weight);
    most = std::max(most, slots[s].weight);
  }
  if (runs == 1) return;  // one weight: the exchange sort exchanges nothing
  Runs[runs].first = static_cast<uint16_t>(count + 1);
  // In unsigned 32 bits, w - least is exact across the whole int32 range.
  for (uint32_t r = 0; r < runs; ++r) {
    RunKey[r] = static_cast<uint32_t>(slots[Runs[r].first].weight) - static_cast<uint32_t>(least);
  }
  const uint16_t* const sorted =
      sortRuns(runs, static_cast<uint32_t>(most) - static_cast<uint32_t>(least));

  // Each run's first edge goes to its place in the stable order, final for a
  // queue of one edge; the longer queues are rebuilt over theirs below.
  uint32_t ranks = 0;
  uint32_t place = 0;
  bool longQueues = false;
  for (uint32_t k = 0; k < runs; ++k) {
    const uint32_t r = sorted[k];
    if (k == 0 || RunKey[r] != RunKey[sorted[k - 1]]) {
      Queues[ranks++] = Queue{static_cast<uint16_t>(place), 0, 0, 0, 0};
    }
    Queue& queue = Queues[ranks - 1];
    queue.size = static_cast<uint16_t>(queue.size + Runs[r + 1].first - Runs[r].first);
    longQueues |= queue.size > 1;
    Runs[r].rank = static_cast<uint16_t>(ranks - 1);
    Ring[place] = slots[Runs[r].first];
    place += Runs[r + 1].first - Runs[r].first;
  }

  if (longQueues) {
    std::fill(DealtPerBlock, DealtPerBlock + (ranks >> kBlockBits) + 1, uint16_t{0});
    for (uint32_t r = 0; r < runs; ++r) {
      const uint32_t rank = Runs[r].rank;
      Queue& queue = Queues[rank];
      const uint32_t length = Runs[r + 1].first - Runs[r].first;
      if (queue.size > 1) {
        const uint32_t lighter = lighterDealt(rank);
        Runs[r].turn = static_cast<uint16_t>(lighter - queue.lighterSeen);
        queue.lighterSeen = static_cast<uint16_t>(lighter);
        Runs[r].prev = queue.lastRun;
        queue.lastRun = static_cast<uint16_t>(r);
      }
      queue.dealt = static_cast<uint16_t>(queue.dealt + length);
      DealtPerBlock[rank >> kBlockBits] = static_cast<uint16_t>(DealtPerBlock[rank >> kBlockBits] + length);
    }
    uint64_t* held = Held;
    for (uint32_t rank = 0; rank < ranks; ++rank) {
      if (Queues[rank].size < 2) continue;
      undealQueue(slots, Queues[rank], held);
      held += (Queues[rank].size + 63) / 64;
    }
  }
  std::copy(Ring, Ring + count, slots + 1);
}

}  // namespace pexolin
