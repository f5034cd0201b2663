// Lines and columns of a reading's kept bytes, counted as far as a report
// asks, in file order: each byte is taken once, and runs the reader has
// shown to hold no line end are passed at once.
#ifndef PEXOLIN_EXPLAIN_LINE_COUNT_H_
#define PEXOLIN_EXPLAIN_LINE_COUNT_H_

#include <cstdint>

#include "explain/kept_bytes.h"
#include "explain/lone_line_feeds.h"
#include "explain/text_lines.h"

namespace pexolin {

class LineCount {
 public:
  // Counts over `kept`, telling `lone` of the lone LFs it passes.
  LineCount(const KeptBytes& kept, LoneLineFeeds& lone) : kept_(kept), lone_(lone) {}

  // A new reading, from offset 0.
  void restart() { cursor_ = LineCursor(); }
  const LineCursor& cursor() const { return cursor_; }

  // Takes the bytes up to `offset`, all still kept.
  void advanceTo(uint64_t offset);

  struct Place {
    TextPosition position;
    uint64_t carriageReturns;  // CRs before it: lines as skipLine ends them
  };
  // Where `offset` lies (at most the end of what was read). Offsets must
  // come in order, none behind what is kept.
  Place placeOf(uint64_t offset);

  // Moves on to `end` at once, and returns true, when the bytes up to there
  // are read, still kept, and hold no CR, LF, end-of-file mark or `also`;
  // otherwise returns false and moves nothing.
  bool passPlain(uint64_t end, uint8_t also);
  // Moves on to `end` at once over a line the reader took as a line of
  // four, which starts at the count's offset: its bytes before its final
  // CR LF are digits, signs and single spaces.
  void passLineOfFour(uint64_t end);
  // Takes the CR LF at the count's offset at once, when one is there (read
  // and still kept).
  void passLineEnd();

 private:
  const KeptBytes& kept_;
  LoneLineFeeds& lone_;
  LineCursor cursor_;
};

}  // namespace pexolin

#endif  // PEXOLIN_EXPLAIN_LINE_COUNT_H_
