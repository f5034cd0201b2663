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
// sort of the runs by weight lists each queue's runs in slot order and gives
// the queue its place in the result, where a queue of one edge is done.
//
// The longer queues are built in ascending weight, each backwards, from its
// last run to its first, over the places it fills: undoing an append takes
// the run's edges from the back of the queue towards its front; undoing a
// turn by t moves the back t places on the same way, cyclically. The places
// not yet taken are bits, 64 to a word. A turn of fewer than 8 places steps
// over them; a longer one counts the bits of a word at once, a step per word
// it crosses, so no turn costs a step per place. The lighter edges before a
// run are then known: the slots below it that lighter queues hold, marked in
// a bitmap of the slots as the queues are done.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#include "network/network_state.h"
#include "solver/order_edges.h"

namespace pexolin {
namespace {

constexpr uint32_t kMaxDigitBits = 13;                 // three digits cover any 32-bit key
constexpr uint32_t kMaxWords = (kMaxEdges + 64) / 64;  // of bits for slots 0..kMaxEdges

// Run r covers slots RunFirst[r] .. RunFirst[r + 1] - 1, all of one weight.
uint16_t RunFirst[kMaxEdges + 1];
uint32_t RunKey[kMaxEdges];  // weight minus the least weight
uint16_t SortedRuns[kMaxEdges];
uint16_t SpareRuns[kMaxEdges];
uint16_t Buckets[1u << kMaxDigitBits];

uint64_t Lighter[kMaxWords];  // bit s: slot s holds an edge of a queue already built
uint16_t LighterPerWord[kMaxWords];
uint16_t LighterBelowWord[kMaxWords];
uint64_t Held[kMaxWords];  // the places of the queue being built, not yet taken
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
    for (uint32_t b = 0; b <= top; ++b) {
      place = static_cast<uint16_t>(place + std::exchange(Buckets[b], place));
    }
    for (uint32_t k = 0; k < runs; ++k) {
      const uint16_t r = shift == 0 ? static_cast<uint16_t>(k) : from[k];
      to[Buckets[(RunKey[r] >> shift) & mask]++] = r;
    }
  }
  return to;
}

uint64_t lowBits(uint32_t n) { return n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1; }

// Byte i of the result: the set bits of x in its bytes 0 .. i.
uint64_t bitsUpToByte(uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555;
  x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
  return ((x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F) * 0x0101010101010101;
}

// The set bit of x with `rank` set bits below it; sums = bitsUpToByte(x).
uint32_t selectBit(uint64_t x, uint64_t sums, uint32_t rank) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kTops = 0x8080808080808080;
  // A byte's top bit stays set where its sum exceeds rank. No byte borrows
  // from the next: no sum, and no rank + 1, is above 64.
  const uint32_t byte = std::countr_zero(((sums | kTops) - (rank + 1) * kOnes) & kTops) / 8;
  uint32_t bits = static_cast<uint32_t>(x >> (8 * byte)) & 0xFF;
  for (uint32_t k = rank - (static_cast<uint32_t>((sums << 8) >> (8 * byte)) & 0xFF); k > 0; --k) {
    bits &= bits - 1;
  }
  return 8 * byte + std::countr_zero(bits);
}

// Edges of the queues already built in the slots below s.
uint32_t lighterBelow(uint32_t s) {
  const uint64_t below = Lighter[s / 64] & lowBits(s % 64);
  return LighterBelowWord[s / 64] + static_cast<uint32_t>(bitsUpToByte(below) >> 56);
}

// Builds the queue of runs[0 .. count) into Ring[start .. start + size),
// size > 1, from its last run to its first. Its place p is bit size - 1 - p
// of Held, so that going backwards over the places goes up the bits. x holds
// the bits of word w from the back of the queue up.
void buildQueue(const Edge* slots, const uint16_t* runs, uint32_t count, uint32_t start,
                uint32_t size) {
  const uint32_t words = (size + 63) / 64;
  for (uint32_t i = 0; i < words; ++i) Held[i] = lowBits(std::min(size - 64 * i, 64u));
  // Lighter edges below each word of slots, for lighterBelow.
  for (uint32_t i = 0, below = 0; i < kMaxWords; below += LighterPerWord[i++]) {
    LighterBelowWord[i] = static_cast<uint16_t>(below);
  }
  // All `start` lighter edges have been dealt at the end: the queue still
  // turns by those after its last run.
  uint32_t lighter = lighterBelow(RunFirst[runs[count - 1]]);
  const uint32_t back = (start - lighter) % size;
  uint32_t w = back / 64;
  uint64_t x = Held[w] & (~uint64_t{0} << (back % 64));
  uint64_t taken = 0;  // bits of word w taken, still set in Held[w]
  const auto nextWord = [&] {
    Held[w] &= ~taken;
    taken = 0;
    w = w + 1 == words ? 0 : w + 1;
    x = Held[w];
  };
  uint32_t left = size;
  Edge* const last = Ring + start + size - 1;
  for (uint32_t i = count - 1;; --i) {
    const uint32_t first = RunFirst[runs[i]];
    const uint32_t length = RunFirst[runs[i] + 1] - first;
    for (uint32_t k = length; k-- > 0;) {
      while (x == 0) nextWord();
      *(last - (64 * w + static_cast<uint32_t>(std::countr_zero(x)))) = slots[first + k];
      taken |= x & -x;
      x &= x - 1;
    }
    left -= length;
    if (left == 0) return;
    const uint32_t before = lighterBelow(RunFirst[runs[i - 1]]);
    uint32_t turn = lighter - before;
    lighter = before;
    if (turn >= left) turn %= left;  // rarely: most turns are short
    // A short turn steps over the bits, which costs less than counting them.
    if (turn < 8) {
      for (; turn > 0 && x != 0; --turn) x &= x - 1;
      if (turn == 0) continue;
    }
    // The words the turn passes whole, then the bit it ends at.
    for (; (bitsUpToByte(x) >> 56) <= turn; nextWord()) turn -= bitsUpToByte(x) >> 56;
    x &= ~uint64_t{0} << selectBit(x, bitsUpToByte(x), turn);
  }
}

// Marks the slots of `run` in Lighter, a word at a time.
void markLighter(uint32_t run) {
  for (uint32_t s = RunFirst[run]; s < RunFirst[run + 1]; s = (s / 64 + 1) * 64) {
    const uint32_t n = std::min(RunFirst[run + 1] - s, 64 - s % 64);
    Lighter[s / 64] |= lowBits(n) << (s % 64);
    LighterPerWord[s / 64] = static_cast<uint16_t>(LighterPerWord[s / 64] + n);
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
    RunFirst[runs++] = static_cast<uint16_t>(s);
    least = std::min(least, slots[s].weight);
    most = std::max(most, slots[s].weight);
  }
  if (runs == 1) return;  // one weight: the exchange sort exchanges nothing
  RunFirst[runs] = static_cast<uint16_t>(count + 1);
  // In unsigned 32 bits, w - least is exact across the whole int32 range.
  for (uint32_t r = 0; r < runs; ++r) {
    RunKey[r] = static_cast<uint32_t>(slots[RunFirst[r]].weight) - static_cast<uint32_t>(least);
  }
  const uint16_t* const sorted =
      sortRuns(runs, static_cast<uint32_t>(most) - static_cast<uint32_t>(least));

  std::fill(Lighter, Lighter + kMaxWords, uint64_t{0});
  std::fill(LighterPerWord, LighterPerWord + kMaxWords, uint16_t{0});
  uint32_t start = 0;
  uint32_t marked = 0;                                // the runs sorted[0 .. marked) are in Lighter
  for (uint32_t k = 0, end = 0; k < runs; k = end) {  // one queue: sorted[k .. end)
    uint32_t size = 0;
    for (end = k; end < runs && RunKey[sorted[end]] == RunKey[sorted[k]]; ++end) {
      size += RunFirst[sorted[end] + 1] - RunFirst[sorted[end]];
    }
    if (size == 1) {
      Ring[start] = slots[RunFirst[sorted[k]]];  // a queue of one edge never turns
    } else {
      for (; marked < k; ++marked) markLighter(sorted[marked]);
      buildQueue(slots, sorted + k, end - k, start, size);
    }
    start += size;
  }
  std::copy(Ring, Ring + count, slots + 1);
}

}  // namespace pexolin
