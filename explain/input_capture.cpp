#include "explain/input_capture.h"

#include <algorithm>
#include <array>

namespace pexolin {

int32_t InputCapture::openForReading(const char* name) {
  // A new reading starts at offset 0: what was kept is another reading's.
  if (++openings_ == 2) firstRead_ = kept_.end();
  kept_.restart();
  lines_.restart();
  hash_.restart();
  watches_.endAll();
  if (openings_ > 1) lone_.stop();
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
  rest_.start(*left_, offset, atEnd_);
  return &rest_;
}

void InputCapture::readWhileWatched() {
  if (!left_) return;
  std::array<uint8_t, 512> buffer{};
  while (watches_.anyComing() && !atEnd_) {
    if (read(*left_, buffer.data(), static_cast<uint32_t>(buffer.size())) <= 0) return;
  }
}

int32_t InputCapture::read(int32_t handle, uint8_t* data, uint32_t size) {
  const int32_t n = host_.read(handle, data, size);
  if (n == 0) atEnd_ = true;
  if (n <= 0) return n;
  lastReadShort_ = static_cast<uint32_t>(n) < size;
  const auto count = static_cast<uint32_t>(n);
  // Lines are counted, and bytes hashed, before they are overwritten.
  const uint64_t read = kept_.end();
  if (read + count > kKept) {
    const uint64_t overwritten = std::min(read, read + count - kKept);
    if (holder_ != nullptr && overwritten > holdFrom_) {
      Holder* const holder = holder_;
      holder_ = nullptr;
      holder->releaseHold();
    }
    // The word the first kept byte lies in is still whole: reads are far
    // shorter than the ring.
    hash_.takeTo(kept_, (overwritten + 7) / 8 * 8);
    lines_.advanceTo(overwritten);
  }
  if (openings_ == 1 && !engineDone_ && head_.size() < kHead) {
    head_.append(reinterpret_cast<const char*>(data),
                 std::min<size_t>(count, kHead - head_.size()));
  }
  kept_.append(data, count);
  watches_.feed(kept_);
  return n;
}

uint32_t InputCapture::watchLine(uint64_t offset) {
  const Place place = placeOf(offset);
  const uint64_t lineStart = offset - (place.position.column - 1);
  const uint64_t first = std::max(lineStart, offset - std::min<uint64_t>(offset, Excerpt::kBefore));
  return watches_.watch(kept_, first, static_cast<uint32_t>(offset - first), first > lineStart);
}

InputCapture::Fingerprint InputCapture::fingerprint(uint64_t offset) {
  const uint64_t end = std::min(offset, kept_.end());
  // The load's lines are counted to its end, for the bytes behind it; the
  // charging's need counting no further than its numbers' places.
  if (openings_ == 1) lines_.advanceTo(end);
  hash_.takeTo(kept_, end);
  return hash_.at(kept_, end);
}

}  // namespace pexolin
