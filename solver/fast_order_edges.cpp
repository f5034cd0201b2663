// The exchange sort's result without its count^2 / 2 comparisons.
//
// Deal the edges in slot order into one queue per weight: dealing an edge
// appends it at the back of its weight's queue and rotates every non-empty
// queue of a greater weight by one (its front edge moves to its back). The
// queues joined in ascending weight are exactly what the exchange sort leaves.
//
// A queue only needs the sum of the rotations it meets between two of its
// appends: the number of lighter edges dealt in between. A stable sort of the
// runs of equal neighbouring weights lists each queue's slots in slot order
// and gives the queue its place in the result, where a queue of one edge is
// done.
//
// The longer queues are built in ascending weight, each backwards, from its
// last edge to its first, over the places it fills: undoing an append takes
// the edge from the back of the queue towards its front; undoing a turn by t
// moves the back t places on the same way, cyclically. The places not yet
// taken are bits, 64 to a word, and a turn counts the bits of a word at once
// and picks its bit from a table, a step per word it crosses, so no turn
// costs a step per place. The lighter edges before an edge are then known:
// the slots below it that lighter queues hold, marked in a bitmap of the
// slots as the queues are done.
//
// Equal weights in random order make every loop whose length follows the
// data a branch the processor guesses wrong, so the steps per edge are the
// same whatever the runs and turns are, and most loops run a fixed count.
#include <algorithm>
#include <array>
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
uint16_t QueueSlots[kMaxEdges];  // the slots of the queue being built, in slot order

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

// Entry [b][k]: the place of the set bit of byte b with k set bits below it.
constexpr std::array<std::array<uint8_t, 8>, 256> kBitOfByte = [] {
  std::array<std::array<uint8_t, 8>, 256> table{};
  for (uint32_t b = 0; b < 256; ++b) {
    for (uint32_t bit = 0, k = 0; bit < 8; ++bit) {
      if ((b >> bit) & 1) table[b][k++] = static_cast<uint8_t>(bit);
    }
  }
  return table;
}();

// Edges of the queues already built in the slots below s.
uint32_t lighterBelow(uint32_t s) {
  const uint64_t below = Lighter[s / 64] & lowBits(s % 64);
  return LighterBelowWord[s / 64] + static_cast<uint32_t>(bitsUpToByte(below) >> 56);
}

// Builds the queue of the slots queue[0 .. size), size > 1, into
// Ring[start .. start + size), from its last edge to its first. Its place p
// is bit size - 1 - p of Held, so that going backwards over the places goes
// up the bits. x holds the bits of word w not yet passed, and byte i of sums
// the count of them in its bytes 0 .. i.
void buildQueue(const Edge* slots, const uint16_t* queue, uint32_t start, uint32_t size) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kTops = 0x8080808080808080;
  // Lighter edges below each word of slots, for lighterBelow.
  for (uint32_t i = 0, below = 0; i < kMaxWords; below += LighterPerWord[i++]) {
    LighterBelowWord[i] = static_cast<uint16_t>(below);
  }
  // With every lighter edge dealt before its first one, the queue never
  // turns: its edges stay in slot order, as the lightest queue's always do.
  if (lighterBelow(queue[0]) == start) {
    for (uint32_t k = 0; k < size; ++k) Ring[start + k] = slots[queue[k]];
    return;
  }
  const uint32_t words = (size + 63) / 64;
  for (uint32_t i = 0; i < words; ++i) Held[i] = lowBits(std::min(size - 64 * i, 64u));
  // All `start` lighter edges have been dealt at the end: the queue still
  // turns by those after its last edge, which puts its back that far on.
  uint32_t lighter = lighterBelow(queue[size - 1]);
  uint32_t skip = (start - lighter) % size;
  uint32_t w = 0;
  uint64_t x = Held[0];
  uint64_t sums = bitsUpToByte(x);
  uint64_t taken = 0;  // bits of word w taken, still set in Held[w]
  Edge* const last = Ring + start + size - 1;
  for (uint32_t k = size - 1;; --k) {
    // Pass `skip` places not yet taken, then take the next: the words passed
    // whole, then within the word the bit with `skip` set bits below it.
    while ((sums >> 56) <= skip) {
      skip -= static_cast<uint32_t>(sums >> 56);
      Held[w] &= ~taken;
      taken = 0;
      w = w + 1 == words ? 0 : w + 1;
      x = Held[w];
      sums = bitsUpToByte(x);
    }
    // A byte's top bit stays set where its count exceeds skip; no byte
    // borrows from the next, as no count, and no skip + 1, is above 64. The
    // same difference, cut to 0 where it is below, is the count of the bits
    // left behind the one taken, so sums needs no count of its own.
    const uint64_t difference = (sums | kTops) - (skip + 1) * kOnes;
    const uint64_t exceeds = difference & kTops;
    const uint32_t byte = static_cast<uint32_t>(std::countr_zero(exceeds)) / 8;
    const uint32_t below = static_cast<uint32_t>((sums << 8) >> (8 * byte)) & 0xFF;
    const uint32_t bit = 8 * byte + kBitOfByte[(x >> (8 * byte)) & 0xFF][skip - below];
    *(last - (64 * w + bit)) = slots[queue[k]];
    taken |= uint64_t{1} << bit;
    x &= ~uint64_t{1} << bit;
    sums = difference & (exceeds - (exceeds >> 7));
    if (k == 0) return;
    // Edges of one run meet no turn between them: they pass 0 places.
    const uint32_t before = lighterBelow(queue[k - 1]);
    skip = lighter - before;
    lighter = before;
    if (skip >= k) skip %= k;  // rarely: k places are left, and most turns are short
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
  // Every slot stores its run's end, so the last store of a run stands; no
  // branch follows whether a slot starts a run.
  uint32_t run = 0;
  int32_t previous = slots[1].weight;
  int32_t least = previous;
  int32_t most = previous;
  RunFirst[0] = 1;
  for (uint32_t s = 1; s <= count; ++s) {
    const int32_t weight = slots[s].weight;
    run += weight != previous;
    previous = weight;
    RunFirst[run + 1] = static_cast<uint16_t>(s + 1);
    least = std::min(least, weight);
    most = std::max(most, weight);
  }
  const uint32_t runs = run + 1;
  if (runs == 1) return;  // one weight: the exchange sort exchanges nothing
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
      for (uint32_t r = k, n = 0; r < end; ++r) {
        for (uint32_t s = RunFirst[sorted[r]]; s < RunFirst[sorted[r] + 1]; ++s) {
          QueueSlots[n++] = static_cast<uint16_t>(s);
        }
      }
      for (; marked < k; ++marked) markLighter(sorted[marked]);
      buildQueue(slots, QueueSlots, start, size);
    }
    start += size;
  }
  std::copy(Ring, Ring + count, slots + 1);
}

}  // namespace pexolin
