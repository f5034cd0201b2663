#include "explain/line_count.h"

#include "textio/number_reader.h"

namespace pexolin {

void LineCount::advanceTo(uint64_t offset) {
  while (cursor_.offset() < offset) {
    const uint8_t byte = kept_[cursor_.offset()];
    // Most bytes end nothing: only a CR, an LF (or a control byte below
    // them) and a mark need the cursor's and the lone LFs' attention.
    if (byte > kCarriageReturn && byte != kEndOfFileMark && !cursor_.afterCarriageReturn()) {
      cursor_.skip(1);
    } else {
      lone_.take(cursor_, byte);
    }
  }
}

LineCount::Place LineCount::placeOf(uint64_t offset) {
  advanceTo(std::min(offset, kept_.end()));
  return {cursor_.position(kept_.byteAt(cursor_.offset())), cursor_.carriageReturns()};
}

bool LineCount::passPlain(uint64_t end, uint8_t also) {
  const uint64_t begin = cursor_.offset();
  if (!kept_.holds(begin, end) || cursor_.afterCarriageReturn()) return false;
  // Only these end a line or the counting for the cursor (a tab or another
  // blank is no line end). A loop without an early exit, which the
  // compiler does 16 bytes at a time.
  bool ends = false;
  kept_.forPieces(begin, end, [&](const uint8_t* bytes, size_t count, uint64_t) {
    for (size_t i = 0; i < count; ++i) {
      const uint8_t byte = bytes[i];
      ends |= (byte == kCarriageReturn) | (byte == kLineFeed) | (byte == kEndOfFileMark) |
              (byte == also);
    }
  });
  if (ends) return false;
  cursor_.skip(end - begin);
  return true;
}

void LineCount::passLineOfFour(uint64_t end) {
  const uint64_t begin = cursor_.offset();
  if (end < begin + 2 || cursor_.afterCarriageReturn()) return;
  cursor_.skip(end - 2 - begin);
  passLineEnd();
}

void LineCount::passLineEnd() {
  const uint64_t at = cursor_.offset();
  if (!kept_.holds(at, at + 2) || cursor_.afterCarriageReturn() || kept_[at] != kCarriageReturn ||
      kept_[at + 1] != kLineFeed) {
    return;
  }
  // An LF behind a CR is no lone one: LoneLineFeeds::take would only take
  // them.
  cursor_.take(kCarriageReturn);
  cursor_.take(kLineFeed);
}

}  // namespace pexolin
