// The lone LFs of the first reading (an LF without a CR before it), which
// pexolin takes for no line end: how many, and where the first one lies.
// Counting ends at an end-of-file mark and where the caller says.
#ifndef PEXOLIN_EXPLAIN_LONE_LINE_FEEDS_H_
#define PEXOLIN_EXPLAIN_LONE_LINE_FEEDS_H_

#include <cstdint>
#include <optional>

#include "explain/kept_bytes.h"
#include "explain/text_lines.h"

namespace pexolin {

class LineCount;

class LoneLineFeeds {
 public:
  uint64_t count() const { return count_; }
  std::optional<TextPosition> first() const { return first_; }

  // No more counting from here on; none at or after `offset`.
  void stop() { counting_ = false; }
  void stopAt(uint64_t offset) { before_ = offset; }

  // `cursor` takes `byte`, a CR, an LF or a mark (any byte but those may be
  // skipped unseen): counts it when it is a lone LF.
  void take(LineCursor& cursor, uint8_t byte);

  // Counts the lone LFs of the kept bytes from the line count's offset to
  // `end` (or a mark before it), moving the line count on only to place the
  // first one, when none was placed yet.
  void countRest(LineCount& lines, const KeptBytes& kept, uint64_t end);

 private:
  uint64_t count_ = 0;
  std::optional<TextPosition> first_;
  bool counting_ = true;
  uint64_t before_ = UINT64_MAX;
};

// The lone LFs among the kept bytes [begin, end); the byte before `begin`
// was a CR when `afterCarriageReturn`.
uint64_t loneLineFeedsIn(const KeptBytes& kept, uint64_t begin, uint64_t end,
                         bool afterCarriageReturn);

}  // namespace pexolin

#endif  // PEXOLIN_EXPLAIN_LONE_LINE_FEEDS_H_
