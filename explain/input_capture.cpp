/*
 * Passes file calls on to the host and keeps the bytes it reads, so that a later caller can get
 * the text and line position at an offset. Bytes fill the current buffer up to kMaxKept; those
 * beyond go to a tail whose front is dropped once the line cursor has passed it. If the first
 * reading is closed before it has ended, its handle stays open, and Rest and readOn continue it
 * through the same read. The free functions at the end work on plain byte vectors, one cutting an
 * excerpt around an offset, the other counting lone line feeds.
 */
#include "explain/input_capture.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "textio/number_reader.h"

namespace pexolin {

int32_t InputCapture::openForReading(const char* name) {
  // A new reading starts at offset 0.
  ++openings_;
  // head_ and cut_ are not reset here, so what they record outlasts a reopening.
  kept_[current()].clear();
  read_[current()] = 0;
  tail_.clear();
  tailStart_ = kMaxKept;
  cursor_ = LineCursor();
  atEnd_ = false;
  lastReadShort_ = false;
  handle_ = host_.openForReading(name);
  return handle_;
}

int32_t InputCapture::close(int32_t handle) {
  // An abandoned reading's close has no outcome: the run has stopped.
  if (openings_ == 1 && !ended_ && handle == handle_) {
    // The host's handle stays open and the caller is told 0; the destructor closes it.
    left_ = handle;
    return 0;
  }
  return host_.close(handle);
}

InputCapture::~InputCapture() {
  if (left_) static_cast<void>(host_.close(*left_));
}

int32_t InputCapture::read(int32_t handle, uint8_t* data, uint32_t size) {
  const int32_t n = host_.read(handle, data, size);
  if (n == 0) atEnd_ = true;
  if (n <= 0) return n;
  lastReadShort_ = static_cast<uint32_t>(n) < size;
  const auto count = static_cast<uint32_t>(n);
  if (openings_ == 1 && !engineDone_ && head_.size() < kHead) {
    head_.append(reinterpret_cast<const char*>(data),
                 std::min<size_t>(count, kHead - head_.size()));
  }
  std::vector<uint8_t>& kept = kept_[current()];
  // kept never grows past kMaxKept, so the subtraction cannot wrap; once it is full, keep is 0 and
  // the whole chunk goes to the tail.
  const auto keep = static_cast<size_t>(std::min<uint64_t>(count, kMaxKept - kept.size()));
  kept.insert(kept.end(), data, data + keep);
  read_[current()] += count;
  if (keep < count) {
    cut_ = true;
    tail_.insert(tail_.end(), data + keep, data + count);
    if (tail_.size() > 2 * kWindow) {
      // No token told from here on lies this far behind: the line count
      // passes these bytes, and they go.
      advanceTo(tailStart_ + kWindow);
      tail_.erase(tail_.begin(), tail_.begin() + static_cast<ptrdiff_t>(kWindow));
      tailStart_ += kWindow;
    }
  }
  return n;
}

FileSystem* InputCapture::rest(uint64_t offset) {
  if (!left_) return nullptr;
  rest_.next = offset;
  rest_.ended = atEnd_;
  rest_.failed = false;
  return &rest_;
}

int32_t InputCapture::Rest::read(int32_t /*handle*/, uint8_t* data, uint32_t size) {
  // The host is asked only when next has caught up with what was read. With 100 bytes read and
  // next at 40, a call for 512 returns the 60 at hand, and the following call reads on.
  if (capture_.read_[0] <= next && !ended && !failed) {
    // Read on; the bytes are kept as the engine's were.
    const int32_t n = capture_.read(*capture_.left_, data, size);
    if (n == 0) ended = true;
    if (n < 0) failed = true;
    if (n <= 0) return n;
  }
  const std::string bytes = capture_.bytesAt(next, size);
  std::copy(bytes.begin(), bytes.end(), data);
  next += bytes.size();
  return static_cast<int32_t>(bytes.size());
}

bool InputCapture::readOn() {
  if (!left_ || atEnd_) return false;
  std::array<uint8_t, 512> buffer{};
  return read(*left_, buffer.data(), static_cast<uint32_t>(buffer.size())) > 0;
}

void InputCapture::advanceTo(uint64_t offset) {
  const std::vector<uint8_t>& kept = kept_[current()];
  if (cursor_.offset() < kept.size()) {
    const uint64_t end = std::min<uint64_t>(offset, kept.size());
    // The inner min makes the length 0 when the cursor is already past end, instead of letting it
    // wrap.
    cursor_.take(kept.data() + cursor_.offset(), end - std::min(end, cursor_.offset()));
  }
  while (cursor_.offset() < offset) {
    const std::optional<uint8_t> byte = byteAt(cursor_.offset());
    if (!byte) return;
    cursor_.take(*byte);
  }
}

InputCapture::Place InputCapture::placeOf(uint64_t offset) {
  // The cursor only walks forward, so an earlier offset restarts it from 0, which needs every byte
  // up to that offset to be still kept.
  if (offset < cursor_.offset() && offset <= kept_[current()].size()) cursor_ = LineCursor();
  advanceTo(offset);
  return {cursor_.position(byteAt(cursor_.offset())), cursor_.carriageReturns()};
}

std::optional<uint8_t> InputCapture::byteAt(uint64_t offset) const {
  const std::vector<uint8_t>& kept = kept_[current()];
  if (offset < kept.size()) return kept[offset];
  if (offset >= tailStart_ && offset - tailStart_ < tail_.size()) return tail_[offset - tailStart_];
  return std::nullopt;
}

std::string InputCapture::bytesAt(uint64_t offset, uint64_t length) const {
  const std::vector<uint8_t>& kept = kept_[current()];
  const uint64_t end = offset + length;
  std::string out;
  if (offset < kept.size()) {
    out.assign(reinterpret_cast<const char*>(kept.data()) + offset,
               static_cast<size_t>(std::min<uint64_t>(end, kept.size()) - offset));
  }
  // Past the kept bytes, the copy stops at the first byte not held, so the result may be shorter
  // than length but has no gaps.
  for (uint64_t at = offset + out.size(); at < end; ++at) {
    const std::optional<uint8_t> byte = byteAt(at);
    if (!byte) break;
    out += static_cast<char>(*byte);
  }
  return out;
}

bool InputCapture::readAlike(uint64_t end) const {
  // Only the stretch both readings hold is compared; differing lengths alone do not make them
  // unlike, and an empty stretch counts as alike.
  const size_t n =
      static_cast<size_t>(std::min({end, uint64_t{kept_[0].size()}, uint64_t{kept_[1].size()}}));
  return std::equal(kept_[1].begin(), kept_[1].begin() + static_cast<ptrdiff_t>(n),
                    kept_[0].begin());
}

Excerpt excerptAt(const std::vector<uint8_t>& bytes, uint64_t offset, TextPosition position,
                  bool* open) {
  // Columns start at 1: offset 50 in column 11 gives a line start of 40.
  const uint64_t lineStart = offset - (position.column - 1);
  const uint64_t first = std::max(lineStart, offset - std::min<uint64_t>(offset, Excerpt::kBefore));
  Excerpt excerpt;
  excerpt.caret = static_cast<uint32_t>(offset - first);
  excerpt.lead = first > lineStart;
  if (open != nullptr) *open = false;
  for (uint64_t at = first;; ++at) {
    if (at >= bytes.size()) {
      if (open != nullptr) *open = true;
      break;
    }
    const uint8_t byte = bytes[at];
    // The token's own bytes are never a line end; behind it one ends the line.
    if ((byte == kCarriageReturn || byte == kLineFeed) && excerpt.bytes.size() >= excerpt.caret) {
      break;
    }
    excerpt.bytes += static_cast<char>(byte);
    // Up to kWidth + 1 bytes are taken, so a size above kWidth shows that the limit stopped the
    // excerpt.
    if (excerpt.bytes.size() > Excerpt::kWidth) break;
  }
  return excerpt;
}

LoneLineFeeds loneLineFeeds(const std::vector<uint8_t>& bytes, uint64_t end) {
  LoneLineFeeds lone;
  end = std::min<uint64_t>(end, bytes.size());
  if (end == 0) return lone;
  // A count without a branch, which the compiler makes wide; only the first
  // lone LF needs its place, which a cursor walks to once.
  const uint8_t* const data = bytes.data();
  if (const void* mark = std::memchr(data, kEndOfFileMark, end)) {
    end = static_cast<uint64_t>(static_cast<const uint8_t*>(mark) - data);
  }
  if (end == 0) return lone;
  // The first byte has no predecessor, so a line feed there is lone. LF, CR, LF, LF counts 2: the
  // first and the last.
  uint64_t count = data[0] == kLineFeed ? 1 : 0;
  for (uint64_t at = 1; at < end; ++at) {
    count += static_cast<uint64_t>(data[at] == kLineFeed) &
             static_cast<uint64_t>(data[at - 1] != kCarriageReturn);
  }
  lone.count = count;
  if (count == 0) return lone;
  LineCursor cursor;
  for (uint64_t at = 0; at < end; ++at) {
    if (data[at] == kLineFeed && !cursor.afterCarriageReturn()) break;
    cursor.take(data[at]);
  }
  lone.first = cursor.position(kLineFeed);
  return lone;
}

}  // namespace pexolin
