// The line kernels in SSE2 (see textio/line_kernel.h for their contracts):
// the masks of a window 16 bytes at a time, from which a line's layout is
// read without a loop; its four tokens converted two to a vector; the four
// values tested and packed in one vector.
#ifndef PEXOLIN_TEXTIO_LINE_KERNEL_SSE2_H_
#define PEXOLIN_TEXTIO_LINE_KERNEL_SSE2_H_

#include "textio/line_kernel.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pexolin::kernel::sse2 {

// Bit i of each: byte i of the window is a space, a sign, or either of them
// or a digit.
struct LineMasks {
  uint64_t spaces, signs, lineBytes;
};

inline LineMasks lineMasks(const uint8_t* window) {
  LineMasks masks{0, 0, 0};
  for (size_t k = 0; k < 4; ++k) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window + 16 * k));
    const __m128i spaces = _mm_cmpeq_epi8(x, _mm_set1_epi8(' '));
    const __m128i signs =
        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('-')), _mm_cmpeq_epi8(x, _mm_set1_epi8('+')));
    const __m128i d = _mm_sub_epi8(x, _mm_set1_epi8('0'));
    const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);
    const auto bits = [k](__m128i m) {
      return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(m))) << (16 * k);
    };
    masks.spaces |= bits(spaces);
    masks.signs |= bits(signs);
    masks.lineBytes |= bits(_mm_or_si128(_mm_or_si128(spaces, signs), digits));
  }
  return masks;
}

// The values of four tokens, two to a vector, each token's bytes xored with
// '0' and moved to the top of its 64-bit lane (nothing else in the lane), an
// optional sign before digits.
inline void convertFour(__m128i tokens01, __m128i tokens23, int32_t (&values)[4]) {
  // A sign's byte is above 9 now, and goes; the digits' stay.
  const auto digitValues = [](__m128i x) {
    return _mm_and_si128(x, _mm_cmplt_epi8(x, _mm_set1_epi8(10)));
  };
  const __m128i d01 = digitValues(tokens01);
  const __m128i d23 = digitValues(tokens23);
  const auto pairs = [](__m128i d) {
    return _mm_madd_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(d, _mm_set1_epi16(0xFF)), _mm_set1_epi16(10)),
                      _mm_srli_epi16(d, 8)),
        _mm_set1_epi32(1 << 16 | 100));
  };
  __m128i v =
      _mm_madd_epi16(_mm_packs_epi32(pairs(d01), pairs(d23)), _mm_set1_epi32(1 << 16 | 10000));
  // A token's lane holds its own bytes only: a minus there, '-' ^ '0', makes
  // it negative. Each lane's count of them, packed as the values are, is
  // all ones where it is not 0.
  const auto minusesIn = [](__m128i x) {
    return _mm_sad_epu8(_mm_cmpeq_epi8(x, _mm_set1_epi8('-' ^ '0')), _mm_setzero_si128());
  };
  const __m128i negative = _mm_cmpgt_epi32(
      _mm_packs_epi32(minusesIn(tokens01), minusesIn(tokens23)), _mm_setzero_si128());
  v = _mm_sub_epi32(_mm_xor_si128(v, negative), negative);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(values), v);
}

inline uint32_t measureLineOfFour(const uint8_t* line, const LineMasks& masks, uint32_t offset,
                                  int32_t (&values)[4]) {
  // The line's layout from the window's masks, then the four tokens
  // converted together, two to a vector: each token's bytes moved to the
  // top of a 64-bit lane, then joined into 2, 4 and 8 digits.
  // Neither digit, space nor sign: the first one must be the line's CR.
  const uint64_t others = ~masks.lineBytes >> offset;
  if (others == 0) return 0;
  const auto end = static_cast<uint32_t>(std::countr_zero(others));
  if (line[end] != kCarriageReturn || line[end + 1] != kLineFeed) return 0;
  const uint64_t endBit = others & (uint64_t{0} - others);
  const uint64_t before = endBit - 1;
  const uint64_t spaces = (masks.spaces >> offset) & before;
  const uint64_t signs = (masks.signs >> offset) & before;
  const uint64_t starts = spaces << 1 | 1;
  // Before the CR only digits, spaces and signs are left. No token may be
  // empty or a bare sign, and a sign stands only in front.
  const uint64_t nonDigits = spaces | signs | endBit;
  if ((starts & (spaces | endBit)) != 0 || (signs & ~starts) != 0 ||
      ((signs << 1) & nonDigits) != 0) {
    return 0;
  }
  // The token starts behind the three spaces, which must be all.
  constexpr uint64_t kTop = uint64_t{1} << 63;
  uint64_t rest = spaces;
  const uint32_t start1 = static_cast<uint32_t>(std::countr_zero(rest | kTop)) + 1;
  rest &= rest - 1;
  const uint32_t start2 = static_cast<uint32_t>(std::countr_zero(rest | kTop)) + 1;
  rest &= rest - 1;
  const uint32_t start3 = static_cast<uint32_t>(std::countr_zero(rest | kTop)) + 1;
  rest &= rest - 1;
  if (rest != 0 || start3 > end) return 0;
  // Each token whole, its sign included, at most eight bytes.
  const uint32_t length0 = start1 - 1;
  const uint32_t length1 = start2 - start1 - 1;
  const uint32_t length2 = start3 - start2 - 1;
  const uint32_t length3 = end - start3;
  if (((length0 - 1) | (length1 - 1) | (length2 - 1) | (length3 - 1)) > 7) return 0;
  // Moved up by a product, not a shift by a count that varies.
  const auto bytesUp = [line](uint32_t start, uint32_t length) {
    uint64_t word;
    std::memcpy(&word, line + start, sizeof word);
    const uint64_t up = (word ^ 0x3030'3030'3030'3030u) * kTokenScale[length];
    return static_cast<long long>(up);
  };
  convertFour(_mm_set_epi64x(bytesUp(start1, length1), bytesUp(0, length0)),
              _mm_set_epi64x(bytesUp(end - length3, length3), bytesUp(start2, length2)), values);
  return end + 2;
}

inline constexpr bool kReadsLooseLines = true;

inline uint32_t measureLooseLine(const uint8_t* line, int32_t (&values)[4]) {
  // The masks of the line's 64 bytes, then the layout from them and the
  // tokens converted as in measureLineOfFour.
  uint64_t lows = 0;
  uint64_t crs = 0;
  uint64_t stops = 0;
  uint64_t signs = 0;
  uint64_t digits = 0;
  for (size_t k = 0; k < 4; ++k) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 16 * k));
    const auto bits = [k](__m128i m) {
      return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(m))) << (16 * k);
    };
    lows |= bits(_mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(kLastBlank)), x));
    crs |= bits(_mm_cmpeq_epi8(x, _mm_set1_epi8(kCarriageReturn)));
    stops |= bits(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(kEndOfFileMark)),
                               _mm_cmpeq_epi8(x, _mm_set1_epi8(-1))));
    signs |= bits(
        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('-')), _mm_cmpeq_epi8(x, _mm_set1_epi8('+'))));
    const __m128i d = _mm_sub_epi8(x, _mm_set1_epi8('0'));
    digits |= bits(_mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d));
  }
  if (crs == 0) return 0;
  const auto end = static_cast<uint32_t>(std::countr_zero(crs));
  if (end > 62 || line[end + 1] != kLineFeed) return 0;
  const uint64_t before = (uint64_t{1} << end) - 1;
  if ((stops & before) != 0) return 0;
  const uint64_t tokenBytes = ~lows & before;
  uint64_t rest = tokenBytes & ~(tokenBytes << 1);
  uint32_t start[4];
  uint32_t length[4];
  uint64_t firstStarts = 0;
  for (uint32_t k = 0; k < 4; ++k) {
    if (rest == 0) return 0;  // the fourth number lies behind the CR
    start[k] = static_cast<uint32_t>(std::countr_zero(rest));
    firstStarts |= rest & (uint64_t{0} - rest);
    rest &= rest - 1;
    // The CR's bit ends every token.
    length[k] = static_cast<uint32_t>(std::countr_zero(~tokenBytes >> start[k]));
  }
  if (((length[0] - 1) | (length[1] - 1) | (length[2] - 1) | (length[3] - 1)) > 7) return 0;
  // Up to the fourth token's end: only digits and signs in the tokens, a
  // sign only in front, and a digit behind it.
  const uint64_t four = tokenBytes & ((uint64_t{1} << (start[3] + length[3])) - 1);
  if ((four & ~(digits | signs)) != 0 || (signs & four & ~firstStarts) != 0 ||
      (((signs & four) << 1) & ~digits) != 0) {
    return 0;
  }
  const auto bytesUp = [line](uint32_t at, uint32_t n) {
    uint64_t word;
    std::memcpy(&word, line + at, sizeof word);
    const uint64_t up = (word ^ 0x3030'3030'3030'3030u) * kTokenScale[n];
    return static_cast<long long>(up);
  };
  convertFour(_mm_set_epi64x(bytesUp(start[1], length[1]), bytesUp(start[0], length[0])),
              _mm_set_epi64x(bytesUp(start[3], length[3]), bytesUp(start[2], length[2])), values);
  return end + 2;
}

inline bool packInRange(const int32_t (&v)[4], const int32_t (&low)[4], const int32_t (&high)[4],
                        int16_t (&out)[4]) {
  // All four tested in one vector and, 16-bit as they then are, stored as
  // one word (doc/performance.md has what one value at a time costs).
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v));
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(low));
  const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(high));
  if (_mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi32(x, lo), _mm_cmpgt_epi32(x, hi))) != 0) {
    return false;
  }
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(x, x));
  return true;
}

}  // namespace pexolin::kernel::sse2

#endif  // defined(__SSE2__)

#endif  // PEXOLIN_TEXTIO_LINE_KERNEL_SSE2_H_
