// The exchange sort's result without its count^2 / 2 comparisons.
//
// Deal the edges in slot order into one queue per weight: dealing an edge
// appends it at the back of its weight's queue and rotates every non-empty
// queue of a greater weight by one (its front edge moves to its back). The
// queues joined in ascending weight are exactly what the exchange sort leaves.
//
// A queue only needs the sum of the rotations it meets between two of its
// appends: the number of lighter edges dealt in between. A stable sort by
// weight (of the runs of equal neighbouring weights when they are long, of
// the slots themselves when most are short) lists each queue's edges in slot
// order and gives the queue its place in the result, where a queue of one
// edge is done.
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

}  // namespace

// One pass of the sort: `to` gets the units of `from` (the identity when
// null) in stable order of their digit (Key >> shift) & mask, which is at
// most top.
void FastOrder::sortByDigit(uint32_t count, const uint16_t* from, uint16_t* to, uint32_t shift,
                            uint32_t mask, uint32_t top) {
  const auto index = [from](uint32_t k) { return from == nullptr ? k : from[k]; };
  const auto digit = [this, shift, mask](uint32_t s) { return (Key[s] >> shift) & mask; };
  if (64 * (top + 1) <= count) {
    const uint32_t quarter = count / kQuarters;
    for (auto& counts : QuarterBuckets) std::fill(counts, counts + top + 1, uint16_t{0});
    for (uint32_t k = 0; k < quarter; ++k) {
      for (uint32_t q = 0; q < kQuarters; ++q) ++QuarterBuckets[q][digit(index(q * quarter + k))];
    }
    for (uint32_t k = kQuarters * quarter; k < count; ++k) {
      ++QuarterBuckets[kQuarters - 1][digit(index(k))];
    }
    uint16_t place = 0;
    for (uint32_t b = 0; b <= top; ++b) {
      for (auto& counts : QuarterBuckets) {
        place = static_cast<uint16_t>(place + std::exchange(counts[b], place));
      }
    }
    for (uint32_t k = 0; k < quarter; ++k) {
      for (uint32_t q = 0; q < kQuarters; ++q) {
        const uint32_t s = index(q * quarter + k);
        to[QuarterBuckets[q][digit(s)]++] = static_cast<uint16_t>(s);
      }
    }
    // The last quarter takes the indices the division left over, behind its own.
    for (uint32_t k = kQuarters * quarter; k < count; ++k) {
      const uint32_t s = index(k);
      to[QuarterBuckets[kQuarters - 1][digit(s)]++] = static_cast<uint16_t>(s);
    }
    return;
  }
  std::fill(Buckets, Buckets + top + 1, uint16_t{0});
  for (uint32_t k = 0; k < count; ++k) ++Buckets[digit(index(k))];
  uint16_t place = 0;
  for (uint32_t b = 0; b <= top; ++b) {
    place = static_cast<uint16_t>(place + std::exchange(Buckets[b], place));
  }
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t s = index(k);
    to[Buckets[digit(s)]++] = static_cast<uint16_t>(s);
  }
}

// Sorts the units 0 .. count - 1 stably by Key, least significant digit
// first, in as few digits as the spread needs, of equal widths.
const uint16_t* FastOrder::sortByKey(uint32_t count, uint32_t spread) {
  const uint32_t width = std::bit_width(spread);
  const uint32_t digits = (width + kMaxDigitBits - 1) / kMaxDigitBits;
  const uint32_t bits = (width + digits - 1) / digits;
  const uint32_t mask = (1u << bits) - 1;
  const uint16_t* from = nullptr;
  uint16_t* to = Sorted;
  for (uint32_t shift = 0; shift < width; shift += bits) {
    sortByDigit(count, from, to, shift, mask, std::min(spread >> shift, mask));
    from = to;
    to = to == Sorted ? Spare : Sorted;
  }
  return from;
}

// Edges of the queues already built in the slots below s.
uint32_t FastOrder::lighterBelow(uint32_t s) const {
  const uint64_t below = Lighter[s / 64] & lowBits(s % 64);
  return LighterBelowWord[s / 64] + static_cast<uint32_t>(bitsUpToByte(below) >> 56);
}

// Builds the queue of the slots queue[0 .. size), size > 1, into
// Ring[start .. start + size), from its last edge to its first. Its place p
// is bit size - 1 - p of Held, so that going backwards over the places goes
// up the bits. x holds the bits of word w not yet passed, and byte i of sums
// the count of them in its bytes 0 .. i.
void FastOrder::buildQueue(const Edge* slots, const uint16_t* queue, uint32_t start,
                           uint32_t size) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kTops = 0x8080808080808080;
  // Lighter edges below each word of slots, for lighterBelow.
  for (uint32_t i = 0, below = 0; i < kMaxWords; below += LighterPerWord[i++]) {
    LighterBelowWord[i] = static_cast<uint16_t>(below);
  }
  // With every lighter edge dealt before its first one, the queue never
  // turns: its edges stay in slot order, as the lightest queue's always do.
  uint32_t lighter = lighterBelow(queue[0]);
  if (lighter == start) {
    for (uint32_t k = 0; k < size; ++k) Ring[start + k] = slots[queue[k]];
    return;
  }
  const uint32_t words = (size + 63) / 64;
  for (uint32_t i = 0; i < words; ++i) Held[i] = lowBits(std::min(size - 64 * i, 64u));
  // The turns between neighbours, apart from the walk: its loop then holds
  // only the steps that wait for one another. All `start` lighter edges have
  // been dealt at the end: the queue still turns by those after its last
  // edge, which puts its back that far on.
  for (uint32_t k = 1; k < size; ++k) {
    const uint32_t next = lighterBelow(queue[k]);
    Turns[k] = static_cast<uint16_t>(next - lighter);
    lighter = next;
  }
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
    skip = Turns[k];
    if (skip >= k) skip %= k;  // rarely: k places are left, and most turns are short
  }
}

// Marks the edges of the indices `from` .. `end` - 1 in Lighter. A queue's
// indices ascend, so most neighbours share a word: its bits and count are
// gathered in registers, not added to memory one by one, each add waiting for
// the store of the last.
void FastOrder::markLighter(const uint16_t* from, const uint16_t* end) {
  uint32_t word = *from / 64;
  uint64_t bits = 0;
  uint32_t marks = 0;
  for (const uint16_t* s = from; s != end; ++s) {
    if (*s / 64 != word) {
      Lighter[word] |= bits;
      LighterPerWord[word] = static_cast<uint16_t>(LighterPerWord[word] + marks);
      word = *s / 64;
      bits = 0;
      marks = 0;
    }
    bits |= uint64_t{1} << (*s % 64);
    ++marks;
  }
  Lighter[word] |= bits;
  LighterPerWord[word] = static_cast<uint16_t>(LighterPerWord[word] + marks);
}

// The indices in stable order of weight.
const uint16_t* FastOrder::sortIndices(const Edge* edges, uint32_t count, int32_t least,
                                       uint32_t runs, uint32_t spread) {
  // In unsigned 32 bits, w - least is exact across the whole int32 range.
  const auto key = [edges, least](uint32_t s) {
    return static_cast<uint32_t>(edges[s].weight) - static_cast<uint32_t>(least);
  };
  // Sorting long runs spares the work per index. Short ones are not worth
  // their loop over each run's length, which the processor would guess
  // wrong run after run.
  if (runs > count / 4) {
    for (uint32_t s = 0; s < count; ++s) Key[s] = key(s);
    return sortByKey(count, spread);
  }
  // Every index stores its run's end, so the last store of a run stands; no
  // branch follows whether an index starts a run.
  RunFirst[0] = 0;
  for (uint32_t s = 0, run = 0; s < count; ++s) {
    run += s != 0 && edges[s].weight != edges[s - 1].weight;
    RunFirst[run + 1] = static_cast<uint16_t>(s + 1);
  }
  for (uint32_t r = 0; r < runs; ++r) Key[r] = key(RunFirst[r]);
  const uint16_t* const sorted = sortByKey(runs, spread);
  for (uint32_t k = 0, n = 0; k < runs; ++k) {
    for (uint32_t s = RunFirst[sorted[k]]; s < RunFirst[sorted[k] + 1]; ++s) {
      Order[n++] = static_cast<uint16_t>(s);
    }
  }
  return Order;
}

void FastOrder::order(Edge* slots, uint16_t count) {
  if (count < 2) return;
  const Edge* const edges = slots + 1;
  uint32_t changes = 0;  // between neighbours: the runs less one
  int32_t least = edges[0].weight;
  int32_t most = least;
  for (uint32_t s = 1; s < count; ++s) {
    const int32_t weight = edges[s].weight;
    changes += weight != edges[s - 1].weight;
    least = std::min(least, weight);
    most = std::max(most, weight);
  }
  if (least == most) return;  // one weight: the exchange sort exchanges nothing
  const uint16_t* const order = sortIndices(
      edges, count, least, changes + 1, static_cast<uint32_t>(most) - static_cast<uint32_t>(least));

  std::fill(Lighter, Lighter + kMaxWords, uint64_t{0});
  std::fill(LighterPerWord, LighterPerWord + kMaxWords, uint16_t{0});
  uint32_t marked = 0;                                 // order[0 .. marked) are in Lighter
  for (uint32_t k = 0, end = 0; k < count; k = end) {  // one queue: order[k .. end)
    const int32_t weight = edges[order[k]].weight;
    for (end = k + 1; end < count && edges[order[end]].weight == weight;) ++end;
    if (end - k == 1) {
      Ring[k] = edges[order[k]];  // a queue of one edge never turns
    } else {
      if (marked < k) markLighter(order + marked, order + k);
      marked = k;
      buildQueue(edges, order + k, k, end - k);
    }
  }
  std::copy(Ring, Ring + count, slots + 1);
}

}  // namespace pexolin
