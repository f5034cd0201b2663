#include "explain/reading_hash.h"

#include <cstring>

namespace pexolin {
namespace {

constexpr uint64_t kHashStart = 14695981039346656037ull;

// One word of a reading into its fingerprint. Each step is one-to-one in the
// hash, so two readings that differ in one word always differ; a word at a
// time, not a byte, because the hash runs over every byte of both readings.
uint64_t mixWord(uint64_t hash, uint64_t word) {
  hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
  return hash ^ (hash >> 29);
}

}  // namespace

void ReadingHash::restart() {
  hash_ = kHashStart;
  taken_ = 0;
}

void ReadingHash::takeTo(const KeptBytes& kept, uint64_t offset) {
  // Words start at multiples of 8, as the ring's end does: none is cut by it.
  kept.forPieces(taken_, offset / 8 * 8, [this](const uint8_t* bytes, size_t count, uint64_t) {
    for (size_t at = 0; at < count; at += 8) {
      uint64_t word = 0;
      std::memcpy(&word, bytes + at, sizeof word);
      hash_ = mixWord(hash_, word);
    }
  });
  taken_ = std::max(taken_, offset / 8 * 8);
}

Fingerprint ReadingHash::at(const KeptBytes& kept, uint64_t end) const {
  // The bytes of a last word, as many for readings of one length.
  uint64_t partial = 0;
  for (uint64_t at = taken_; at < end; ++at) partial |= uint64_t{kept[at]} << (8 * (at - taken_));
  return {end, mixWord(hash_, partial)};
}

}  // namespace pexolin
