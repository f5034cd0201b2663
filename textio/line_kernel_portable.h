// The line kernels in plain C++ (see textio/line_kernel.h for their
// contracts), for any target, eight bytes at a time in 64-bit words whose
// first byte is the lowest. A window's masks only mark its CRs; a line is
// read token by token, each token's digits found and converted in a word.
#ifndef PEXOLIN_TEXTIO_LINE_KERNEL_PORTABLE_H_
#define PEXOLIN_TEXTIO_LINE_KERNEL_PORTABLE_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "textio/line_kernel.h"

namespace pexolin::kernel::portable {

// Bit i of each: byte i of the window is a space, a CR, not a CR.
struct LineMasks {
  uint64_t spaces, carriageReturns, lineBytes;
};

// Helpers of the kernels below; no contract of their own beyond these lines.
namespace word {

using bytes::kHighs;
using bytes::kOnes;

// Bytes p[0..8) with p[0] lowest.
inline uint64_t load(const uint8_t* p) {
  uint64_t w = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Compilers do not always see the loop below as the one load it is.
    std::memcpy(&w, p, sizeof w);
  } else {
    for (uint32_t k = 0; k < 8; ++k) w |= static_cast<uint64_t>(p[k]) << (8 * k);
  }
  return w;
}

// The high bit of each byte of `w` that is 0. Exact: adding 0x7F to the low
// seven bits carries into the high bit unless they are 0, and never into
// the next byte.
inline uint64_t zeroBytes(uint64_t w) { return ~(((w & ~kHighs) + ~kHighs) | w) & kHighs; }

// Bit k set for each byte k whose high bit `highs` has; `highs` has no other
// bit. The product moves bit 8k + 7 to bit 56 + k, and every other of its
// terms lies below bit 56 or above bit 63, none twice.
inline uint64_t bitsOf(uint64_t highs) {
  constexpr uint64_t kGather = 1ull << 49 | 1ull << 42 | 1ull << 35 | 1ull << 28 | 1ull << 21 |
                               1ull << 14 | 1ull << 7 | 1ull;
  return (highs * kGather) >> 56;
}

// The value of eight decimal digit values, one a byte, the first byte the
// most significant: joined into 2, 4 and 8 digits, each step one product.
inline uint32_t eightDigits(uint64_t d) {
  d = (d * (10 << 8 | 1)) >> 8;
  d = ((d & 0x00FF'00FF'00FF'00FFu) * (100 << 16 | 1)) >> 16;
  return static_cast<uint32_t>(((d & 0x0000'FFFF'0000'FFFFu) * (10'000ull << 32 | 1)) >> 32);
}

}  // namespace word

inline LineMasks lineMasks(const uint8_t* window) {
  using word::kOnes;
  uint64_t spaces = 0;
  uint64_t carriageReturns = 0;
  for (size_t k = 0; k < 8; ++k) {
    const uint64_t w = word::load(window + 8 * k);
    spaces |= word::bitsOf(word::zeroBytes(w ^ (kOnes * ' '))) << (8 * k);
    carriageReturns |= word::bitsOf(word::zeroBytes(w ^ (kOnes * kCarriageReturn))) << (8 * k);
  }
  return LineMasks{spaces, carriageReturns, ~carriageReturns};
}

inline uint32_t measureLineOfFour(const uint8_t* line, const LineMasks& masks, uint32_t offset,
                                  int32_t (&values)[4]) {
  using word::kHighs;
  using word::kOnes;
  // The line's layout from the masks: its end at the first CR, three single
  // spaces before it.
  const uint64_t crs = masks.carriageReturns >> offset;
  if (crs == 0) return 0;
  const auto end = static_cast<uint32_t>(std::countr_zero(crs));
  if (line[end + 1] != kLineFeed) return 0;
  constexpr uint64_t kTop = uint64_t{1} << 63;
  uint64_t rest = (masks.spaces >> offset) & ((crs & (uint64_t{0} - crs)) - 1);
  uint32_t start[4];
  start[0] = 0;
  for (uint32_t k = 1; k < 4; ++k) {
    start[k] = static_cast<uint32_t>(std::countr_zero(rest | kTop)) + 1;
    rest &= rest - 1;
  }
  if (rest != 0 || start[3] > end) return 0;
  uint32_t length[4];
  for (uint32_t k = 0; k < 4; ++k) length[k] = (k < 3 ? start[k + 1] - 1 : end) - start[k];
  // Each token whole, its sign included, at most eight bytes.
  if (((length[0] - 1) | (length[1] - 1) | (length[2] - 1) | (length[3] - 1)) > 7) return 0;
  // Then each token on its own, without a branch: signs follow no pattern
  // a branch predictor could learn. The high bit of each byte that is no
  // digit, and each token with no digit, gather in `refused`.
  uint64_t refused = 0;
  int32_t read[4];
  for (uint32_t k = 0; k < 4; ++k) {
    const uint8_t* const token = line + start[k];
    const uint32_t minus = *token == '-';
    const uint32_t sign = (static_cast<uint8_t>(*token - '+') & 0xFD) == 0;  // '+' or '-'
    const uint32_t digits = length[k] - sign;
    refused |= digits == 0;
    // The digits' values moved to the top of the word, by a product, not a
    // shift by a count that varies; the bytes below them are 0, leading
    // zeros. Any byte of them above 9 was no digit.
    const uint64_t x = (word::load(token + sign) ^ (kOnes * '0')) * kTokenScale[digits];
    refused |= (((x & ~kHighs) + kOnes * (128 - 10)) | x) & kHighs;
    const uint32_t magnitude = word::eightDigits(x);
    read[k] = static_cast<int32_t>((magnitude ^ (0u - minus)) + minus);
  }
  if (refused != 0) return 0;
  std::memcpy(values, read, sizeof read);
  return end + 2;
}

// In 64-bit words a loose line's masks cost more than the number-by-number
// reading they would spare (doc/performance.md): this one is the SSE2 one's
// twin in the tests only.
inline constexpr bool kReadsLooseLines = false;

inline uint32_t measureLooseLine(const uint8_t* line, int32_t (&values)[4]) {
  using word::kHighs;
  using word::kOnes;
  // Bit i of each: byte i of the line is 0..32 (a blank, or the mark), a
  // CR, the mark or 255.
  uint64_t lows = 0;
  uint64_t crs = 0;
  uint64_t stops = 0;
  for (size_t k = 0; k < 8; ++k) {
    const uint64_t w = word::load(line + 8 * k);
    // Below 128, a byte plus 127 - kLastBlank reaches the high bit from
    // kLastBlank + 1 on, and never the next byte.
    lows |= word::bitsOf(~(((w & ~kHighs) + kOnes * (127 - kLastBlank)) | w) & kHighs) << (8 * k);
    crs |= word::bitsOf(word::zeroBytes(w ^ (kOnes * kCarriageReturn))) << (8 * k);
    stops |= word::bitsOf(word::zeroBytes(w ^ (kOnes * kEndOfFileMark)) | word::zeroBytes(~w))
             << (8 * k);
  }
  if (crs == 0) return 0;
  const auto end = static_cast<uint32_t>(std::countr_zero(crs));
  if (end > 62 || line[end + 1] != kLineFeed) return 0;
  const uint64_t before = (uint64_t{1} << end) - 1;
  if ((stops & before) != 0) return 0;
  const uint64_t tokenBytes = ~lows & before;
  uint64_t rest = tokenBytes & ~(tokenBytes << 1);
  // Each of the first four tokens on its own, as measureLineOfFour converts
  // one; the tokens behind them are skipped with the rest of the line.
  uint64_t refused = 0;
  int32_t read[4];
  for (int32_t& value : read) {
    if (rest == 0) return 0;  // the fourth number lies behind the CR
    const auto start = static_cast<uint32_t>(std::countr_zero(rest));
    rest &= rest - 1;
    // The CR's bit ends every token.
    const auto length = static_cast<uint32_t>(std::countr_zero(~tokenBytes >> start));
    if (length > 8) return 0;
    const uint8_t* const token = line + start;
    const uint32_t minus = *token == '-';
    const uint32_t sign = (static_cast<uint8_t>(*token - '+') & 0xFD) == 0;  // '+' or '-'
    const uint32_t digits = length - sign;
    refused |= digits == 0;
    const uint64_t x = (word::load(token + sign) ^ (kOnes * '0')) * kTokenScale[digits];
    refused |= (((x & ~kHighs) + kOnes * (128 - 10)) | x) & kHighs;
    value = static_cast<int32_t>((word::eightDigits(x) ^ (0u - minus)) + minus);
  }
  if (refused != 0) return 0;
  std::memcpy(values, read, sizeof read);
  return end + 2;
}

inline bool packInRange(const int32_t (&v)[4], const int32_t (&low)[4], const int32_t (&high)[4],
                        int16_t (&out)[4]) {
  // One test for all four: a value below its range wraps above it.
  uint32_t outside = 0;
  for (uint32_t k = 0; k < 4; ++k) {
    outside |=
        static_cast<uint32_t>(static_cast<uint32_t>(v[k]) - static_cast<uint32_t>(low[k]) >
                              static_cast<uint32_t>(high[k]) - static_cast<uint32_t>(low[k]));
  }
  if (outside != 0) return false;
  for (uint32_t k = 0; k < 4; ++k) out[k] = static_cast<int16_t>(v[k]);
  return true;
}

}  // namespace pexolin::kernel::portable

#endif  // PEXOLIN_TEXTIO_LINE_KERNEL_PORTABLE_H_
