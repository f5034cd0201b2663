// A fingerprint of a reading's bytes, taken as they pass, to tell whether
// two readings of the input found the same bytes.
#ifndef PEXOLIN_EXPLAIN_READING_HASH_H_
#define PEXOLIN_EXPLAIN_READING_HASH_H_

#include <cstdint>

#include "explain/kept_bytes.h"

namespace pexolin {

struct Fingerprint {
  uint64_t length, hash;
  bool operator==(const Fingerprint&) const = default;
};

class ReadingHash {
 public:
  // A new reading, from offset 0.
  void restart();
  // Takes the reading's whole words (8 bytes from a multiple of 8) that
  // end at `offset` or before; their bytes must still be kept.
  void takeTo(const KeptBytes& kept, uint64_t offset);
  // The fingerprint of the reading's first `end` bytes, after takeTo(end):
  // the bytes of a last, partial word must still be kept.
  Fingerprint at(const KeptBytes& kept, uint64_t end) const;

 private:
  uint64_t hash_ = 0;
  uint64_t taken_ = 0;  // a multiple of 8
};

}  // namespace pexolin

#endif  // PEXOLIN_EXPLAIN_READING_HASH_H_
