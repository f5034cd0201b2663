// Reads the input text file as a stream of 32-bit signed numbers.
//
// Tokens are runs of bytes above 32, at most 32 bytes long (a longer run is
// cut and its rest is the next token). Every other byte is blank, except 26,
// the end-of-file mark: it acts as the end of the file, is never consumed,
// and nothing behind it is read. Lines end in CR, or CR LF; a lone LF does not
// end a line, only `skipLine` cares about lines at all.
//
// The reader carries a file status, 0 while all is well. Once it is non-zero
// every operation does nothing (readNumber yields 0) until the caller checks
// it and stops.
#ifndef PEXOLIN_TEXTIO_NUMBER_READER_H_
#define PEXOLIN_TEXTIO_NUMBER_READER_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/file_system.h"

namespace pexolin {

inline constexpr uint8_t kEndOfFileMark = 26;
inline constexpr uint32_t kMaxTokenLength = 32;
// Every byte up to this one is blank, but for the end-of-file mark.
inline constexpr uint8_t kLastBlank = 32;
// skipLine's line end: a CR, with an LF right behind it taken along.
inline constexpr uint8_t kCarriageReturn = 13;
inline constexpr uint8_t kLineFeed = 10;

// Entry n moves a token of n bytes, read from its first byte into a 64-bit
// word, to the top of the word: 256 to the power 8 - n.
inline constexpr uint64_t kTokenScale[9] = {
    0, 1ull << 56, 1ull << 48, 1ull << 40, 1ull << 32, 1ull << 24, 1ull << 16, 1ull << 8, 1};

class NumberReader {
 public:
  // Before the first open, and after a close, the fast paths meet the stop
  // byte at once and hand over to the general ones, which yield nothing.
  NumberReader() { buffer_[0] = kStopByte; }
  NumberReader(const NumberReader&) = delete;
  NumberReader& operator=(const NumberReader&) = delete;

  // Opens `name` of `fileSystem` for reading and resets the status to 0; on
  // failure the status becomes the error number (2 when the file does not
  // exist). Requires that no file is open.
  void open(FileSystem& fileSystem, const char* name);

  // The next token's value. The end of the file or the mark yields 0 and
  // leaves the status alone; an invalid token yields 0 with status 106; a
  // failed read sets the host's error number, though bytes collected before
  // it are still converted (and an invalid part gives 106 instead).
  int32_t readNumber() {
    // The fast path, inline, costs a few instructions a byte for the common
    // token: blanks, an optional sign and one to nine digits (which cannot
    // overflow), ended by a blank or the real mark inside this block.
    // Anything else goes the general way from the token's first byte.
    // The stop byte at length_ is no digit and no blank, so it fails the test
    // below; a set status parks position_ on it, which sends the fast path to
    // the general one at once.
    const uint8_t* q = buffer_ + position_;
    if (*q == ' ') ++q;  // the usual lone blank between two numbers
    while (*q <= kLastBlank) {
      if (*q == kEndOfFileMark) break;
      ++q;
    }
    const uint8_t* const start = q;
    tokenStart_ = blockOffset_ + static_cast<uint32_t>(start - buffer_);
    const bool negative = *q == '-';
    if (negative || *q == '+') ++q;
    const uint8_t* const digits = q;
    uint32_t magnitude = 0;
    // Wraps harmlessly on long digit runs: those go the general way.
    for (uint32_t d; (d = static_cast<uint32_t>(*q) - '0') < 10; ++q) {
      magnitude = magnitude * 10 + d;
    }
    const auto digitCount = static_cast<uint32_t>(q - digits);
    if (digitCount - 1 < 9 && *q <= kLastBlank) {
      position_ = static_cast<uint32_t>(q - buffer_);
      tokenLength_ = static_cast<uint32_t>(q - start);
      return negative ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
    }
    position_ = static_cast<uint32_t>(start - buffer_);
    return readNumberGenerally();
  }

  // The edge lines' common form at once: when the bytes from here are four
  // tokens, each of at most eight bytes, an optional sign and digits, parted
  // by single spaces and ended by CR LF, all inside this block, reads them into
  // `values` and the line end, exactly as four readNumber and a skipLine
  // would, and returns true. Else consumes nothing and returns false.
  bool readLineOfFour(int32_t (&values)[4]) {
    const LineMasks masks = lineMasks(buffer_ + position_);
    const uint32_t length = measureLineOfFour(buffer_ + position_, masks, 0, values);
    position_ += length;
    return length != 0;
  }

  // Reads lines of that form one after another, at most `most`, for as long
  // as `take` accepts them: take(values, end) gets a line's values and the
  // file offset behind it, and returns false to leave that line unread.
  // Returns how many lines were taken.
  template <typename Take>
  uint32_t readLinesOfFour(uint32_t most, Take&& take) {
    // The position stays in a register: the caller's stores may be of bytes,
    // which the compiler must otherwise assume to change it. The masks of a
    // window of 64 bytes serve every line that ends in it, three or four.
    uint32_t position = position_;
    uint32_t taken = 0;
    int32_t values[4];
    while (taken < most) {
      const uint8_t* const window = buffer_ + position;
      const LineMasks masks = lineMasks(window);
      uint32_t offset = 0;
      // A line that runs past the window's end shows no byte of another
      // kind in it; the next window starts with that line.
      while (offset < 64 && (~masks.lineBytes >> offset) != 0) {
        const uint32_t length = measureLineOfFour(window + offset, masks, offset, values);
        if (length == 0 || !take(values, blockOffset_ + position + length)) {
          position_ = position;
          return taken;
        }
        position += length;
        offset += length;
        if (++taken == most) break;
      }
      if (offset == 0) break;  // a line longer than the window
    }
    position_ = position;
    return taken;
  }

  // Consumes up to and including the next CR, and an LF right behind it.
  // Stops before the mark and at the end of the file.
  void skipLine() {
    const uint8_t* q = buffer_ + position_;
    while (*q != kCarriageReturn && *q != kEndOfFileMark && *q != kStopByte) ++q;
    // A CR lies before the stop byte at length_, so q[1] is in the buffer.
    if (*q == kCarriageReturn && q[1] == kLineFeed) {
      position_ = static_cast<uint32_t>(q + 2 - buffer_);
      return;
    }
    position_ = static_cast<uint32_t>(q - buffer_);
    skipLineGenerally();
  }

  // Moves on to file offset `offset`, from offset() up to bufferedEnd(),
  // taking the bytes in between as consumed. tokenStart() is then not
  // meaningful.
  void skipTo(uint64_t offset) { position_ = static_cast<uint32_t>(offset - blockOffset_); }
  // The file offset behind the bytes read so far.
  uint64_t bufferedEnd() const { return blockOffset_ + length_; }

  // For a line of the common form that the lines of four just read, which
  // began at file offset `lineStart`: where each of its tokens began and how
  // long it is. Returns the line's length, CR LF included. The line is still
  // in the buffer: a line of four never crosses a block's end.
  uint32_t tokensOfLineOfFour(uint64_t lineStart, uint64_t (&starts)[4],
                              uint32_t (&lengths)[4]) const {
    const uint8_t* const line = buffer_ + (lineStart - blockOffset_);
    uint32_t at = 0;
    for (uint32_t k = 0; k < 4; ++k) {
      uint32_t end = at;
      while (line[end] != ' ' && line[end] != kCarriageReturn) ++end;
      starts[k] = lineStart + at;
      lengths[k] = end - at;
      at = end + 1;
    }
    return at + 1;  // behind the CR and its LF
  }

  // Closes the file; a failure sets the status to its error number.
  void close();

  // Closes the file, if one is open, without a word: for a run that stopped
  // with it open and must not leave a descriptor behind.
  void abandon();

  uint8_t status() const { return status_; }

  // The file offset of the next byte to consume, and where the token of the
  // last readNumber began (equal to offset() after an empty one), which the
  // lines of four leave alone. Neither is meaningful once the status is set.
  uint64_t offset() const { return blockOffset_ + position_; }
  uint64_t tokenStart() const { return tokenStart_; }
  // How many bytes the last readNumber's token took, a bad one's included; 0
  // when none was left. Not meaningful after a failed read.
  uint32_t tokenLength() const { return tokenLength_; }

 private:
  static constexpr uint32_t kBlockSize = 1u << 16;

  // Makes buffer_[position_] valid. False at the end of the file or after a
  // failed read (which sets the status).
  bool refill();
  bool more() { return position_ < length_ || refill(); }
  // Stands behind the data in the buffer. Neither blank, digit nor sign, it
  // ends the fast paths' scans, which then leave the rest to the general ones.
  static constexpr uint8_t kStopByte = 0xFF;

  // Bit i of each: byte i of a window of 64 is a space, a sign, or either
  // of them or a digit (a byte a line of four holds before its CR).
  struct LineMasks {
    uint64_t spaces, signs, lineBytes;
  };
  static LineMasks lineMasks(const uint8_t* window) {
    LineMasks masks{0, 0, 0};
#if defined(__SSE2__)
    for (size_t k = 0; k < 4; ++k) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window + 16 * k));
      const __m128i spaces = _mm_cmpeq_epi8(x, _mm_set1_epi8(' '));
      const __m128i signs = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('-')),
                                         _mm_cmpeq_epi8(x, _mm_set1_epi8('+')));
      const __m128i d = _mm_sub_epi8(x, _mm_set1_epi8('0'));
      const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);
      const auto bits = [k](__m128i m) {
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(m))) << (16 * k);
      };
      masks.spaces |= bits(spaces);
      masks.signs |= bits(signs);
      masks.lineBytes |= bits(_mm_or_si128(_mm_or_si128(spaces, signs), digits));
    }
#else
    static_cast<void>(window);
#endif
    return masks;
  }

  // When `line`, byte `offset` (below 64) of the window of `masks`, starts a
  // line of the common form, its four values into `values` and its length,
  // CR LF included; else 0. `line` must lie in the buffer, at or before the
  // stop byte.
  static uint32_t measureLineOfFour(const uint8_t* line, const LineMasks& masks, uint32_t offset,
                                    int32_t (&values)[4]) {
#if defined(__SSE2__)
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
    // A sign's byte is above 9 now, and goes; the digits' stay.
    const auto digitValues = [](__m128i x) {
      return _mm_and_si128(x, _mm_cmplt_epi8(x, _mm_set1_epi8(10)));
    };
    const __m128i tokens01 = _mm_set_epi64x(bytesUp(start1, length1), bytesUp(0, length0));
    const __m128i tokens23 =
        _mm_set_epi64x(bytesUp(end - length3, length3), bytesUp(start2, length2));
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
    return end + 2;
#else
    static_cast<void>(line);
    static_cast<void>(masks);
    static_cast<void>(offset);
    static_cast<void>(values);
    return 0;
#endif
  }

  // Sets a non-zero status and parks position_ on the stop byte at length_,
  // written anew: a failed read may have changed the buffer.
  void fail(uint8_t status) {
    status_ = status;
    position_ = length_;
    buffer_[length_] = kStopByte;
  }
  // readNumber and skipLine for every case, across block ends and failures.
  int32_t readNumberGenerally();
  void skipLineGenerally();

  FileSystem* fileSystem_ = nullptr;
  int32_t handle_ = -1;
  uint8_t status_ = 0;
  bool atEnd_ = false;
  uint32_t position_ = 0;
  uint32_t length_ = 0;
  uint64_t blockOffset_ = 0;  // the file offset of buffer_[0]
  uint64_t tokenStart_ = 0;
  uint32_t tokenLength_ = 0;
  // buffer_[length_] always holds kStopByte, so the fast paths need no bound
  // test of their own; the padding behind it lets the lines of four load a
  // window of 64 bytes from it and eight from any of those. Whatever lies behind the stop
  // byte, a non-digit, cannot reach a value. A reader in static storage, or
  // value-initialized, starts with its buffer zeroed, so that no byte it
  // loads is ever indeterminate; no initializer here, so that a static one
  // costs nothing at start.
  static constexpr uint32_t kPadding = 72;
  uint8_t buffer_[kBlockSize + kPadding];
};

}  // namespace pexolin

#endif  // PEXOLIN_TEXTIO_NUMBER_READER_H_
