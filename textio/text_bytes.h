// The bytes the input's text rules give a meaning, and the word-at-a-time
// tests of them that the reader, its listeners and explain share.
#ifndef PEXOLIN_TEXTIO_TEXT_BYTES_H_
#define PEXOLIN_TEXTIO_TEXT_BYTES_H_

#include <bit>
#include <cstdint>
#include <cstring>

namespace pexolin {

// skipLine's line end: a CR, with an LF right behind it taken along. A lone
// LF ends no line.
inline constexpr uint8_t kCarriageReturn = 13;
inline constexpr uint8_t kLineFeed = 10;
// The end-of-file mark: a reading ends before it, as at the file's end.
inline constexpr uint8_t kEndOfFileMark = 26;
// Every byte up to this one is blank, but for the end-of-file mark.
inline constexpr uint8_t kLastBlank = 32;

// Whether `byte` parts tokens, as every byte up to kLastBlank does but the
// end-of-file mark.
inline constexpr bool isBlank(uint8_t byte) { return byte <= kLastBlank && byte != kEndOfFileMark; }

namespace bytes {

inline constexpr uint64_t kOnes = 0x0101'0101'0101'0101u;
inline constexpr uint64_t kHighs = 0x8080'8080'8080'8080u;

// Bytes p[0..8) as one word whose lowest byte is p[0], on any machine.
inline uint64_t loadWord(const uint8_t* p) {
  uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// The high bit of each byte of `word` that equals `byte`. Exact for the
// lowest such byte; a byte above it may be marked too (a borrow from the
// match runs on), so only the lowest mark may be trusted.
inline constexpr uint64_t matchBytes(uint64_t word, uint8_t byte) {
  const uint64_t x = word ^ (kOnes * byte);
  return (x - kOnes) & ~x & kHighs;
}

// The index of the lowest byte that `marks` (from matchBytes) marks, or 8.
inline uint32_t firstMarked(uint64_t marks) {
  return marks == 0 ? 8 : static_cast<uint32_t>(std::countr_zero(marks)) / 8;
}

}  // namespace bytes
}  // namespace pexolin

#endif  // PEXOLIN_TEXTIO_TEXT_BYTES_H_
