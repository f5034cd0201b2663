// Lines and columns as a text editor counts them, over bytes that come in
// file order: a line ends at LF, CR LF or a lone CR, and columns count bytes
// from 1. pexolin itself knows no lone LF as a line end; these positions are
// for the person who opens the file. Nothing of the file is kept.
#ifndef PEXOLIN_EXPLAIN_TEXT_LINES_H_
#define PEXOLIN_EXPLAIN_TEXT_LINES_H_

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "textio/number_reader.h"

namespace pexolin {

struct TextPosition {
  uint32_t line;    // from 1
  uint32_t column;  // from 1, in bytes
  bool operator==(const TextPosition&) const = default;
};

class LineCursor {
 public:
  // Takes the next byte of the file. Returns true for an LF that ends a
  // line on its own, without a CR before it.
  bool take(uint8_t byte) {
    // Most bytes neither end a line nor follow a CR: those only move on.
    if (byte > kCarriageReturn && !afterCarriageReturn_) {
      ++offset_;
      return false;
    }
    return takeLineByte(byte);
  }

  // Takes `count` bytes of the file at once.
  void take(const uint8_t* bytes, uint64_t count) {
    // On a copy, which the compiler keeps in registers: the bytes could
    // alias the members.
    LineCursor cursor = *this;
    for (uint64_t i = 0; i < count; ++i) cursor.take(bytes[i]);
    *this = cursor;
  }

  // The last byte taken was a CR: the next one says where its line ended.
  bool afterCarriageReturn() const { return afterCarriageReturn_; }

  // The file offset of the next byte to take.
  uint64_t offset() const { return offset_; }

  // Where that next byte lies; `next` is its value, or nothing at the end of
  // the file (which is then the place just behind the last byte, on a line
  // of its own after a final line end).
  TextPosition position(std::optional<uint8_t> next) const;

  // Line ends that skipLine would pass, CRs, taken so far.
  uint64_t carriageReturns() const { return carriageReturns_; }

  // The length, line end aside, of the last line that has ended.
  uint64_t lastLineLength() const { return lastLineLength_; }

 private:
  bool takeLineByte(uint8_t byte);

  uint64_t offset_ = 0;
  uint64_t line_ = 1;
  uint64_t lineStart_ = 0;
  uint64_t lastLineLength_ = 0;
  uint64_t carriageReturns_ = 0;
  bool afterCarriageReturn_ = false;  // the line's CR taken; an LF may follow
};

// Lines and columns beyond 32 bits are shown as the largest.
inline uint32_t clampedLine(uint64_t n) {
  return static_cast<uint32_t>(std::min<uint64_t>(n, std::numeric_limits<uint32_t>::max()));
}

inline TextPosition LineCursor::position(std::optional<uint8_t> next) const {
  if (afterCarriageReturn_ && next != kLineFeed) return {clampedLine(line_ + 1), 1};
  return {clampedLine(line_), clampedLine(offset_ - lineStart_ + 1)};
}

inline bool LineCursor::takeLineByte(uint8_t byte) {
  const uint64_t at = offset_++;
  if (afterCarriageReturn_) {
    afterCarriageReturn_ = false;
    ++line_;
    lineStart_ = byte == kLineFeed ? at + 1 : at;
    if (byte == kLineFeed) return false;
  }
  if (byte == kCarriageReturn) {
    ++carriageReturns_;
    lastLineLength_ = at - lineStart_;
    afterCarriageReturn_ = true;
  } else if (byte == kLineFeed) {
    lastLineLength_ = at - lineStart_;
    ++line_;
    lineStart_ = at + 1;
    return true;
  }
  return false;
}

}  // namespace pexolin

#endif  // PEXOLIN_EXPLAIN_TEXT_LINES_H_
