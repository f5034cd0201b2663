#include "explain/input_capture.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "textio/number_reader.h"

namespace pexolin {
namespace {

constexpr uint64_t kHashStart = 14695981039346656037ull;  // FNV-1a, 64 bits
constexpr uint64_t kHashPrime = 1099511628211ull;

bool endsLine(uint8_t byte) { return byte == kCarriageReturn || byte == kLineFeed; }

}  // namespace

InputCapture::InputCapture(FileSystem& host) : host_(host), kept_(kKept), hash_(kHashStart) {}

int32_t InputCapture::openForReading(const char* name) {
  // A new reading starts at offset 0: what was kept is another reading's.
  if (++openings_ == 2) firstRead_ = read_;
  read_ = 0;
  cursor_ = LineCursor();
  hash_ = kHashStart;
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
  if (read_ + count > kKept) advanceTo(std::min(read_, read_ + count - kKept));
  if (openings_ == 1 && head_.size() < kHead) {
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

void InputCapture::advanceTo(uint64_t offset) {
  while (cursor_.offset() < offset) {
    const uint8_t byte = kept_[cursor_.offset() % kKept];
    hash_ = (hash_ ^ byte) * kHashPrime;
    if (byte == kEndOfFileMark) countLineFeeds_ = false;
    const TextPosition here = cursor_.position(byte);
    if (cursor_.take(byte) && countLineFeeds_) {
      if (!firstLoneLineFeed_) firstLoneLineFeed_ = here;
      ++loneLineFeeds_;
    }
  }
}

InputCapture::Place InputCapture::placeOf(uint64_t offset) {
  advanceTo(std::min(offset, read_));
  return {cursor_.position(byteAt(cursor_.offset())), cursor_.carriageReturns()};
}

std::optional<uint8_t> InputCapture::byteAt(uint64_t offset) const {
  if (offset >= read_ || read_ - offset > kKept) return std::nullopt;
  return kept_[offset % kKept];
}

std::string InputCapture::bytesAt(uint64_t offset, uint64_t length) const {
  std::string bytes;
  const uint64_t first = std::max(offset, read_ > kKept ? read_ - kKept : 0);
  for (uint64_t at = first; at < offset + length && at < read_; ++at) {
    bytes += static_cast<char>(kept_[at % kKept]);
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
  advanceTo(std::min(offset, read_));
  return {cursor_.offset(), hash_};
}

}  // namespace pexolin
