/*
 * Turns the cursor's 64-bit counts into a 32-bit position; after a CR, anything but an LF already
 * lies on the next line.
 */
#include "explain/text_lines.h"

#include <algorithm>
#include <limits>

namespace pexolin {
namespace {

uint32_t clamped(uint64_t n) {
  return static_cast<uint32_t>(std::min<uint64_t>(n, std::numeric_limits<uint32_t>::max()));
}

}  // namespace

TextPosition LineCursor::position(std::optional<uint8_t> next) const {
  if (afterCarriageReturn_ && next != kLineFeed) return {clamped(line_ + 1), 1};
  return {clamped(line_), clamped(offset_ - lineStart_ + 1)};
}

}  // namespace pexolin
