/*
 * Collects the bytes of the lines that tokens lie on while the input is still being read. A watch
 * first takes what is already kept, then each later feed resumes at the watch's own next offset
 * until a line end or the width closes it. Only open watches have their keys in coming_, so
 * finished lines just wait in lines_ to be taken or dropped.
 */
#include "explain/line_watches.h"

#include <utility>

#include "textio/number_reader.h"

namespace pexolin {

uint32_t LineWatches::watch(const KeptBytes& kept, uint64_t first, uint32_t caret, bool lead) {
  Watch watch{{}, first, true};
  watch.excerpt.caret = caret;
  watch.excerpt.lead = lead;
  feed(kept, watch);
  const uint32_t key = nextKey_++;
  if (watch.open) coming_.push_back(key);
  lines_.emplace(key, std::move(watch));
  return key;
}

void LineWatches::feed(const KeptBytes& kept) {
  std::vector<uint32_t> stillComing;
  for (const uint32_t key : coming_) {
    Watch& watch = lines_[key];
    feed(kept, watch);
    if (watch.open) stillComing.push_back(key);
  }
  coming_ = std::move(stillComing);
}

void LineWatches::endAll() {
  for (const uint32_t key : coming_) lines_[key].open = false;
  coming_.clear();
}

void LineWatches::feed(const KeptBytes& kept, Watch& watch) {
  while (watch.open && watch.next < kept.end()) {
    const uint8_t byte = kept[watch.next];
    // The token's own bytes are never a line end; behind it one ends the line.
    if ((byte == kCarriageReturn || byte == kLineFeed) &&
        watch.excerpt.bytes.size() >= watch.excerpt.caret) {
      watch.open = false;
      break;
    }
    watch.excerpt.bytes += static_cast<char>(byte);
    ++watch.next;
    // A line of 200 bytes closes at 81, but one of exactly 80 stays open until its end is read.
    if (watch.excerpt.bytes.size() > Excerpt::kWidth) watch.open = false;
  }
}

Excerpt LineWatches::take(uint32_t key) {
  const auto found = lines_.find(key);
  if (found == lines_.end()) return {};
  Excerpt excerpt = std::move(found->second.excerpt);
  lines_.erase(found);
  return excerpt;
}

}  // namespace pexolin
