// Pieces of the lines that tokens lie on, kept as the rest of each line is
// read, for a report to show the token in its line.
#ifndef PEXOLIN_EXPLAIN_LINE_WATCHES_H_
#define PEXOLIN_EXPLAIN_LINE_WATCHES_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "explain/kept_bytes.h"

namespace pexolin {

// A piece of the line a token lies on, as a report shows it.
struct Excerpt {
  // The most of the line shown before the token, and in all; one byte more
  // is kept, to tell whether the line goes on.
  static constexpr uint32_t kBefore = 40;
  static constexpr uint32_t kWidth = 80;

  std::string bytes;   // from the line (its end excluded), at most kWidth + 1
  uint32_t caret = 0;  // the token's first byte in `bytes`
  bool lead = false;   // the line starts before `bytes`
};

class LineWatches {
 public:
  // Starts keeping a line from offset `first` (still kept), whose token
  // starts `caret` bytes on; `lead` when the line starts before `first`.
  // Takes what is read of it already. Returns its key.
  uint32_t watch(const KeptBytes& kept, uint64_t first, uint32_t caret, bool lead);
  // Takes what has come of the lines still coming: called after each read.
  void feed(const KeptBytes& kept);
  // A new reading: the lines still coming come no further.
  void endAll();
  // Whether a line is still coming.
  bool anyComing() const { return !coming_.empty(); }

  // The line kept under `key`, as far as it came; forgets it.
  Excerpt take(uint32_t key);
  void drop(uint32_t key) { lines_.erase(key); }

 private:
  struct Watch {
    Excerpt excerpt;
    uint64_t next;  // the offset of the next byte it wants
    bool open;
  };
  // Takes the watch's next bytes, up to its line's end or kWidth + 1.
  static void feed(const KeptBytes& kept, Watch& watch);

  std::map<uint32_t, Watch> lines_;
  std::vector<uint32_t> coming_;  // keys of lines still coming
  uint32_t nextKey_ = 0;
};

}  // namespace pexolin

#endif  // PEXOLIN_EXPLAIN_LINE_WATCHES_H_
