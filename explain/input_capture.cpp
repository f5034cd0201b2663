#include "explain/input_capture.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "textio/number_reader.h"

namespace pexolin {
namespace {

constexpr uint64_t kHashStart = 14695981039346656037ull;

// One word of a reading into its fingerprint. Each step is one-to-one in the
// hash, so two readings that differ in one word always differ; a word at a
// time, not a byte, because the hash runs over every byte of both readings.
uint64_t mixWord(uint64_t hash, uint64_t word) {
  hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
  return hash ^ (hash >> 29);
}

bool endsLine(uint8_t byte) { return byte == kCarriageReturn || byte == kLineFeed; }

// The bytes of `word` that may end a line or the file for the cursor, each
// as its high bit: those below 14 (CR, LF and the other control bytes) and
// the end-of-file mark. Bytes above the first such byte may be marked
// without being one, but the first mark is always exact.
uint64_t lineEndBytes(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  const uint64_t marks = word ^ (kOnes * kEndOfFileMark);
  const uint64_t below14 = (word - kOnes * (kCarriageReturn + 1)) & ~word & kHigh;
  const uint64_t isMark = (marks - kOnes) & ~marks & kHigh;
  return below14 | isMark;
}

}  // namespace

InputCapture::InputCapture(FileSystem& host, std::vector<uint8_t>& ring)
    : host_(host), kept_(ring) {
  hash_.fill(kHashStart);
  if (kept_.size() < kKept) kept_.resize(kKept);
}

int32_t InputCapture::openForReading(const char* name) {
  // A new reading starts at offset 0: what was kept is another reading's.
  if (++openings_ == 2) firstRead_ = read_;
  read_ = 0;
  cursor_ = LineCursor();
  hash_.fill(kHashStart);
  hashed_ = 0;
  for (const uint32_t key : open_) lines_[key].open = false;
  open_.clear();
  if (openings_ > 1) countLineFeeds_ = false;
  atEnd_ = false;
  lastReadShort_ = false;
  handle_ = host_.openForReading(name);
  return handle_;
}

int32_t InputCapture::close(int32_t handle) {
  // An abandoned reading's close has no outcome: the run has stopped.
  if (openings_ == 1 && !ended_ && handle == handle_) {
    left_ = handle;
    return 0;
  }
  return host_.close(handle);
}

InputCapture::~InputCapture() {
  if (left_) static_cast<void>(host_.close(*left_));
}

FileSystem* InputCapture::rest(uint64_t offset) {
  if (!left_) return nullptr;
  rest_.start(offset);
  return &rest_;
}

void InputCapture::readWhileWatched() {
  if (!left_) return;
  std::array<uint8_t, 512> buffer{};
  while (!open_.empty() && !atEnd_) {
    if (read(*left_, buffer.data(), static_cast<uint32_t>(buffer.size())) <= 0) return;
  }
}

int32_t InputCapture::Rest::openForReading(const char* /*name*/) {
  failed_ = false;
  return 0;
}

int32_t InputCapture::Rest::read(int32_t /*handle*/, uint8_t* data, uint32_t size) {
  InputCapture& o = owner_;
  if (o.read_ <= next_ && !o.atEnd_ && !failed_) {
    // Read on; the bytes pass through the capture as the engine's did.
    const int32_t n = o.read(*o.left_, data, size);
    if (n < 0) failed_ = true;
    if (n <= 0) return n < 0 ? n : 0;
  }
  if (next_ >= o.read_ || o.read_ - next_ > kKept) return 0;
  const auto n = static_cast<uint32_t>(std::min<uint64_t>(size, o.read_ - next_));
  for (uint32_t i = 0; i < n; ++i) data[i] = o.kept_[(next_ + i) % kKept];
  next_ += n;
  return static_cast<int32_t>(n);
}

int32_t InputCapture::read(int32_t handle, uint8_t* data, uint32_t size) {
  const int32_t n = host_.read(handle, data, size);
  if (n == 0) atEnd_ = true;
  if (n <= 0) return n;
  lastReadShort_ = static_cast<uint32_t>(n) < size;
  const auto count = static_cast<uint32_t>(n);
  // Lines are counted before their bytes are overwritten.
  if (read_ + count > kKept) {
    const uint64_t overwritten = std::min(read_, read_ + count - kKept);
    if (holder_ != nullptr && overwritten > holdFrom_) {
      Holder* const holder = holder_;
      holder_ = nullptr;
      holder->releaseHold();
    }
    // The word the first kept byte lies in is still whole: reads are far
    // shorter than the ring.
    hashTo((overwritten + 7) / 8 * 8);
    advanceTo(overwritten);
  }
  if (openings_ == 1 && !engineDone_ && head_.size() < kHead) {
    head_.append(reinterpret_cast<const char*>(data),
                 std::min<size_t>(count, kHead - head_.size()));
  }
  for (uint32_t done = 0; done < count;) {
    const auto at = static_cast<uint32_t>((read_ + done) % kKept);
    const uint32_t piece = std::min(count - done, kKept - at);
    std::memcpy(kept_.data() + at, data + done, piece);
    done += piece;
  }
  read_ += count;
  std::vector<uint32_t> stillOpen;
  for (const uint32_t key : open_) {
    Watch& watch = lines_[key];
    feed(watch);
    if (watch.open) stillOpen.push_back(key);
  }
  open_ = std::move(stillOpen);
  return n;
}

uint64_t InputCapture::wordAt(uint64_t offset) const {
  uint64_t word = 0;
  std::memcpy(&word, kept_.data() + offset % kKept, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

void InputCapture::hashTo(uint64_t offset) {
  const auto one = [this] {
    uint64_t& lane = hash_[hashed_ / 8 % 4];
    lane = mixWord(lane, wordAt(hashed_));
    hashed_ += 8;
  };
  while (hashed_ % 32 != 0 && hashed_ + 8 <= offset) one();
  // Four words at a time, none across the ring's end (kKept is a multiple
  // of 32), each into its own lane.
  for (; hashed_ + 32 <= offset; hashed_ += 32) {
    for (uint64_t k = 0; k < 4; ++k) hash_[k] = mixWord(hash_[k], wordAt(hashed_ + 8 * k));
  }
  while (hashed_ + 8 <= offset) one();
}

void InputCapture::takeByte(uint8_t byte) {
  if (byte == kEndOfFileMark) countLineFeeds_ = false;
  if (byte != kLineFeed || !countLineFeeds_ || cursor_.offset() >= lineFeedsBefore_) {
    cursor_.take(byte);
    return;
  }
  // Only the first lone LF's place is told.
  const bool lone = !cursor_.afterCarriageReturn();
  if (lone && !firstLoneLineFeed_) firstLoneLineFeed_ = cursor_.position(byte);
  cursor_.take(byte);
  if (lone) ++loneLineFeeds_;
}

void InputCapture::advanceTo(uint64_t offset) {
  while (cursor_.offset() < offset) {
    const uint64_t at = cursor_.offset();
    // A line of text is mostly bytes that end nothing: eight at a time move
    // the cursor on up to the first that may. Taking every byte alone is
    // the reference this must match (input_capture_test.cpp).
    if (offset - at >= 8 && at % kKept <= kKept - 8 && !cursor_.afterCarriageReturn()) {
      const uint64_t ends = lineEndBytes(wordAt(at));
      if (ends == 0) {
        cursor_.skip(8);
        continue;
      }
      cursor_.skip(static_cast<uint64_t>(std::countr_zero(ends)) / 8);
      // The usual line end, a CR LF, at once.
      if (offset - cursor_.offset() >= 2) {
        const uint64_t before = cursor_.offset();
        passLineEnd();
        if (cursor_.offset() != before) continue;
      }
    }
    takeByte(kept_[cursor_.offset() % kKept]);
  }
}

uint64_t InputCapture::findByte(uint64_t begin, uint64_t end, uint8_t byte) const {
  // At most two pieces: up to the ring's end, and from its start.
  for (uint64_t at = begin; at < end;) {
    const uint64_t piece = std::min(end - at, kKept - at % kKept);
    const void* found = std::memchr(kept_.data() + at % kKept, byte, piece);
    if (found != nullptr) {
      return at + static_cast<uint64_t>(static_cast<const uint8_t*>(found) -
                                        (kept_.data() + at % kKept));
    }
    at += piece;
  }
  return end;
}

uint64_t InputCapture::loneLineFeedsIn(uint64_t begin, uint64_t end,
                                       bool afterCarriageReturn) const {
  uint64_t count = 0;
  for (uint64_t at = begin; at < end;) {
    // At most two pieces: up to the ring's end, and from its start.
    const uint8_t* const piece = kept_.data() + at % kKept;
    const auto length = static_cast<uint32_t>(std::min(end - at, kKept - at % kKept));
    const bool behindReturn =
        at == begin ? afterCarriageReturn : kept_[(at - 1) % kKept] == kCarriageReturn;
    uint32_t inPiece = piece[0] == kLineFeed && !behindReturn ? 1 : 0;
    // A plain loop, which the compiler does 16 bytes at a time.
    for (uint32_t i = 1; i < length; ++i) {
      inPiece += static_cast<uint32_t>(piece[i] == kLineFeed) &
                 static_cast<uint32_t>(piece[i - 1] != kCarriageReturn);
    }
    count += inPiece;
    at += length;
  }
  return count;
}

void InputCapture::countLoneLineFeeds() {
  if (!countLineFeeds_) return;
  const uint64_t end = std::min(read_, lineFeedsBefore_);
  uint64_t from = cursor_.offset();
  // Counting ends at a mark.
  const uint64_t mark = findByte(from, end, kEndOfFileMark);
  if (!firstLoneLineFeed_ && loneLineFeedsIn(from, mark, cursor_.afterCarriageReturn()) != 0) {
    // The first one's place: from LF to LF up to it, and the line count
    // walks there.
    for (uint64_t at = findByte(from, mark, kLineFeed); at < mark;
         at = findByte(at + 1, mark, kLineFeed)) {
      const bool behindReturn =
          at == from ? cursor_.afterCarriageReturn() : kept_[(at - 1) % kKept] == kCarriageReturn;
      if (!behindReturn) {
        advanceTo(at + 1);
        break;
      }
    }
    from = cursor_.offset();
  }
  loneLineFeeds_ += loneLineFeedsIn(from, mark, cursor_.afterCarriageReturn());
  if (mark < end) countLineFeeds_ = false;
}

InputCapture::Place InputCapture::placeOf(uint64_t offset) {
  advanceTo(std::min(offset, read_));
  return {cursor_.position(byteAt(cursor_.offset())), cursor_.carriageReturns()};
}

std::optional<uint8_t> InputCapture::byteAt(uint64_t offset) const {
  if (offset >= read_ || read_ - offset > kKept) return std::nullopt;
  return kept_[offset % kKept];
}

void InputCapture::passLineOfFour(uint64_t end) {
  const uint64_t begin = cursor_.offset();
  if (end < begin + 2 || cursor_.afterCarriageReturn()) return;
  cursor_.skip(end - 2 - begin);
  passLineEnd();
}

void InputCapture::passLineEnd() {
  const uint64_t at = cursor_.offset();
  if (at + 2 > read_ || cursor_.afterCarriageReturn() || kept_[at % kKept] != kCarriageReturn ||
      kept_[(at + 1) % kKept] != kLineFeed) {
    return;
  }
  // An LF behind a CR is no lone one: takeByte would only take them.
  cursor_.take(kCarriageReturn);
  cursor_.take(kLineFeed);
}

bool InputCapture::passPlain(uint64_t end, uint8_t also) {
  const uint64_t begin = cursor_.offset();
  if (end < begin || end > read_ || read_ - begin > kKept || cursor_.afterCarriageReturn())
    return false;
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  // Whether a word holds a CR, an LF, a mark or `also`: only those end a
  // line or the counting for the cursor (a tab or another blank is no line
  // end).
  const auto holdsAny = [&](uint64_t word) {
    const auto holds = [word](uint8_t byte) {
      const uint64_t x = word ^ (kOnes * byte);
      return (x - kOnes) & ~x & kHigh;
    };
    return (holds(kCarriageReturn) | holds(kLineFeed) | holds(kEndOfFileMark) | holds(also)) != 0;
  };
  uint64_t at = begin;
  if (end - begin >= 8 && begin % kKept + (end - begin) <= kKept) {
    // Whole words, the last one ending at `end` over bytes already seen.
    for (; at + 8 < end; at += 8) {
      if (holdsAny(wordAt(at))) return false;
    }
    if (holdsAny(wordAt(end - 8))) return false;
    at = end;
  }
  for (; at < end; ++at) {
    const uint8_t byte = kept_[at % kKept];
    if (byte == also || byte == kCarriageReturn || byte == kLineFeed || byte == kEndOfFileMark) {
      return false;
    }
  }
  cursor_.skip(end - begin);
  return true;
}

std::string InputCapture::bytesAt(uint64_t offset, uint64_t length) const {
  std::string bytes;
  uint64_t at = std::max(offset, read_ > kKept ? read_ - kKept : 0);
  const uint64_t end = std::min(offset + length, read_);
  while (at < end) {
    // At most two pieces: up to the ring's end, and from its start.
    const uint64_t piece = std::min(end - at, kKept - at % kKept);
    bytes.append(reinterpret_cast<const char*>(kept_.data() + at % kKept), piece);
    at += piece;
  }
  return bytes;
}

uint32_t InputCapture::watchLine(uint64_t offset) {
  const Place place = placeOf(offset);
  const uint64_t lineStart = offset - (place.position.column - 1);
  const uint64_t first = std::max(lineStart, offset - std::min<uint64_t>(offset, Excerpt::kBefore));
  Watch watch{{}, first, true};
  watch.excerpt.caret = static_cast<uint32_t>(offset - first);
  watch.excerpt.lead = first > lineStart;
  feed(watch);
  const uint32_t key = nextKey_++;
  if (watch.open) open_.push_back(key);
  lines_.emplace(key, std::move(watch));
  return key;
}

void InputCapture::feed(Watch& watch) {
  while (watch.open && watch.next < read_) {
    const uint8_t byte = kept_[watch.next % kKept];
    // The token's own bytes are never a line end; behind it one ends the line.
    if (endsLine(byte) && watch.excerpt.bytes.size() >= watch.excerpt.caret) {
      watch.open = false;
      break;
    }
    watch.excerpt.bytes += static_cast<char>(byte);
    ++watch.next;
    if (watch.excerpt.bytes.size() > Excerpt::kWidth) watch.open = false;
  }
}

Excerpt InputCapture::takeLine(uint32_t key) {
  const auto found = lines_.find(key);
  if (found == lines_.end()) return {};
  Excerpt excerpt = std::move(found->second.excerpt);
  lines_.erase(found);
  return excerpt;
}

InputCapture::Fingerprint InputCapture::fingerprint(uint64_t offset) {
  const uint64_t end = std::min(offset, read_);
  // The load's lines are counted to its end, for the bytes behind it; the
  // charging's need counting no further than its numbers' places.
  if (openings_ == 1) advanceTo(end);
  hashTo(end);
  // The bytes of a last word, as many for readings of one length.
  uint64_t partial = 0;
  for (uint64_t at = hashed_; at < end; ++at) {
    partial |= uint64_t{kept_[at % kKept]} << (8 * (at - hashed_));
  }
  uint64_t hash = partial;
  for (const uint64_t lane : hash_) hash = mixWord(hash, lane);
  return {end, hash};
}

}  // namespace pexolin
