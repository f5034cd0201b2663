// The last bytes of a reading, kept in a ring as they are read, so that a
// report can look back at the tokens the reader tells of. Its memory is the
// same for a file of any size.
#ifndef PEXOLIN_EXPLAIN_KEPT_BYTES_H_
#define PEXOLIN_EXPLAIN_KEPT_BYTES_H_

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pexolin {

class KeptBytes {
 public:
  // More than twice the reader's block, so that every token the reader
  // tells of is still there. A power of two, and a multiple of 8.
  static constexpr uint32_t kSize = 1u << 18;

  // `ring` holds the bytes: made kSize long if it is shorter. Its contents
  // are not read before they are written, so that one ring can serve run
  // after run without being cleared.
  explicit KeptBytes(std::vector<uint8_t>& ring) : ring_(ring) {
    if (ring_.size() < kSize) ring_.resize(kSize);
  }

  // A new reading: offset 0 again, nothing kept.
  void restart() { end_ = 0; }
  // Keeps `count` more bytes, overwriting the oldest beyond kSize.
  void append(const uint8_t* data, uint32_t count);

  // Bytes read so far, and the first offset still kept.
  uint64_t end() const { return end_; }
  uint64_t begin() const { return end_ > kSize ? end_ - kSize : 0; }
  // Whether the bytes [from, to) are read and all still kept.
  bool holds(uint64_t from, uint64_t to) const {
    return from <= to && to <= end_ && from >= begin();
  }

  // The byte at `offset`, which must be kept.
  uint8_t operator[](uint64_t offset) const { return ring_[offset % kSize]; }
  // The byte at `offset`, if read and still kept.
  std::optional<uint8_t> byteAt(uint64_t offset) const {
    if (!holds(offset, offset + 1)) return std::nullopt;
    return (*this)[offset];
  }
  // Bytes [offset, offset + length), as far as read and kept.
  std::string bytesAt(uint64_t offset, uint64_t length) const;

  // Calls f(bytes, count, offset) on the kept bytes [from, to) in order, in
  // at most two pieces (up to the ring's end, and from its start).
  template <typename F>
  void forPieces(uint64_t from, uint64_t to, F&& f) const {
    for (uint64_t at = from; at < to;) {
      const uint64_t piece = std::min<uint64_t>(to - at, kSize - at % kSize);
      f(ring_.data() + at % kSize, static_cast<size_t>(piece), at);
      at += piece;
    }
  }

 private:
  std::vector<uint8_t>& ring_;  // byte i of the reading at ring_[i % kSize]
  uint64_t end_ = 0;
};

}  // namespace pexolin

#endif  // PEXOLIN_EXPLAIN_KEPT_BYTES_H_
