#include "explain/lone_line_feeds.h"

#include <cstring>

#include "explain/line_count.h"
#include "textio/number_reader.h"

namespace pexolin {
namespace {

// The first offset in the kept bytes [begin, end) that holds `byte`, or `end`.
uint64_t findByte(const KeptBytes& kept, uint64_t begin, uint64_t end, uint8_t byte) {
  uint64_t found = end;
  kept.forPieces(begin, end, [&](const uint8_t* bytes, size_t count, uint64_t at) {
    if (found != end) return;
    if (const void* hit = std::memchr(bytes, byte, count)) {
      found = at + static_cast<uint64_t>(static_cast<const uint8_t*>(hit) - bytes);
    }
  });
  return found;
}

// The LFs of `bytes` [1, length) without a CR before them. A plain loop,
// which the compiler does 16 bytes at a time.
uint32_t loneLineFeedsBehindFirst(const uint8_t* bytes, uint32_t length) {
  uint32_t count = 0;
  for (uint32_t i = 1; i < length; ++i) {
    count += static_cast<uint32_t>(bytes[i] == kLineFeed) &
             static_cast<uint32_t>(bytes[i - 1] != kCarriageReturn);
  }
  return count;
}

}  // namespace

void LoneLineFeeds::take(LineCursor& cursor, uint8_t byte) {
  if (byte == kEndOfFileMark) counting_ = false;
  if (byte != kLineFeed || !counting_ || cursor.offset() >= before_) {
    cursor.take(byte);
    return;
  }
  // Only the first lone LF's place is told.
  const bool lone = !cursor.afterCarriageReturn();
  if (lone && !first_) first_ = cursor.position(byte);
  cursor.take(byte);
  if (lone) ++count_;
}

uint64_t loneLineFeedsIn(const KeptBytes& kept, uint64_t begin, uint64_t end,
                         bool afterCarriageReturn) {
  uint64_t count = 0;
  kept.forPieces(begin, end, [&](const uint8_t* bytes, size_t length, uint64_t at) {
    const bool behindReturn = at == begin ? afterCarriageReturn : kept[at - 1] == kCarriageReturn;
    count += bytes[0] == kLineFeed && !behindReturn ? 1 : 0;
    count += loneLineFeedsBehindFirst(bytes, static_cast<uint32_t>(length));
  });
  return count;
}

void LoneLineFeeds::countRest(LineCount& lines, const KeptBytes& kept, uint64_t end) {
  if (!counting_) return;
  end = std::min(end, before_);
  const uint64_t from = lines.cursor().offset();
  // Counting ends at a mark.
  const uint64_t mark = findByte(kept, from, end, kEndOfFileMark);
  uint64_t lone = loneLineFeedsIn(kept, from, mark, lines.cursor().afterCarriageReturn());
  if (!first_ && lone != 0) {
    // The first one's place: from LF to LF up to it, and the line count
    // walks there, counting it.
    for (uint64_t at = findByte(kept, from, mark, kLineFeed); at < mark;
         at = findByte(kept, at + 1, mark, kLineFeed)) {
      const bool behindReturn =
          at == from ? lines.cursor().afterCarriageReturn() : kept[at - 1] == kCarriageReturn;
      if (!behindReturn) {
        lines.advanceTo(at + 1);
        break;
      }
    }
    lone =
        loneLineFeedsIn(kept, lines.cursor().offset(), mark, lines.cursor().afterCarriageReturn());
  }
  count_ += lone;
  if (mark < end) counting_ = false;
}

}  // namespace pexolin
