#include "explain/text_lines.h"

#include <algorithm>
#include <limits>

#include "textio/number_reader.h"

namespace pexolin {
namespace {

uint32_t clamped(uint64_t n) {
  return static_cast<uint32_t>(std::min<uint64_t>(n, std::numeric_limits<uint32_t>::max()));
}

}  // namespace

bool LineCursor::take(uint8_t byte) {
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

TextPosition LineCursor::position(std::optional<uint8_t> next) const {
  if (afterCarriageReturn_ && next != kLineFeed) return {clamped(line_ + 1), 1};
  return {clamped(line_), clamped(offset_ - lineStart_ + 1)};
}

}  // namespace pexolin
