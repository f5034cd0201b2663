/*
 * Takes over where the header's inline fast paths stop: tokens and line ends that cross a block
 * boundary, unusual tokens, the end of the file. Both general readers scan from position_ and call
 * refill once the block is used up. A failed open or read goes through fail, whose status stops
 * further reading until the next open.
 */
#include "textio/number_reader.h"

#include <cstring>

#include "host/host_errors.h"
#include "textio/convert_token.h"

namespace pexolin {
void NumberReader::open(FileSystem& fileSystem, const char* name) {
  fileSystem_ = &fileSystem;
  status_ = 0;
  atEnd_ = false;
  position_ = 0;
  length_ = 0;
  blockOffset_ = 0;
  tokenStart_ = 0;
  tokenLength_ = 0;
  buffer_[0] = kStopByte;
  handle_ = fileSystem_->openForReading(name);
  if (handle_ < 0) {
    fail(errorNumberFor(-handle_));
    handle_ = -1;
  }
}

bool NumberReader::refill() {
  if (atEnd_ || status_ != 0 || handle_ < 0) return false;
  const int32_t n = fileSystem_->read(handle_, buffer_, kBlockSize);
  if (n < 0) {
    fail(errorNumberFor(-n));
    return false;
  }
  // The old block stays in place, so offset() keeps giving the file's end.
  if (n == 0) {
    atEnd_ = true;
    return false;
  }
  // Must run while length_ still counts the old block: after 65536 bytes, a read of 100 starts at
  // offset 65536.
  blockOffset_ += length_;
  position_ = 0;
  length_ = static_cast<uint32_t>(n);
  buffer_[length_] = kStopByte;
  return true;
}

int32_t NumberReader::readNumberGenerally() {
  if (status_ != 0) return 0;
  tokenLength_ = 0;
  for (;;) {
    uint32_t p = position_;
    while (p < length_ && isBlank(buffer_[p])) ++p;
    position_ = p;
    tokenStart_ = offset();
    if (p < length_) {
      if (buffer_[p] == kEndOfFileMark) return 0;
      break;
    }
    if (!refill()) return 0;
  }
  // Collected in a copy, since a refill in mid-token overwrites buffer_.
  uint8_t token[kMaxTokenLength];
  uint32_t length = 0;
  while (length < kMaxTokenLength && more()) {
    const uint8_t b = buffer_[position_];
    if (b <= kLastBlank) break;  // blanks and the mark both end a token
    token[length++] = b;
    ++position_;
  }
  tokenLength_ = length;
  int32_t value = 0;
  if (!convertToken(token, length, &value)) {
    fail(kBadNumber);
    return 0;
  }
  return value;
}

void NumberReader::skipLineGenerally() {
  if (status_ != 0) return;
  for (;;) {
    uint32_t p = position_;
    while (p < length_ && buffer_[p] != kCarriageReturn && buffer_[p] != kEndOfFileMark) ++p;
    position_ = p;
    if (p < length_) {
      if (buffer_[p] == kEndOfFileMark) return;
      ++position_;  // the CR
      // If the CR was the block's last byte, more() loads the next block to look for the LF.
      if (more() && buffer_[position_] == kLineFeed) ++position_;
      return;
    }
    if (!refill()) return;
  }
}

void NumberReader::close() {
  if (handle_ < 0) return;
  const int32_t result = fileSystem_->close(handle_);
  // Cleared even when closing failed, so the handle is never closed twice.
  handle_ = -1;
  position_ = length_;  // what is left in the buffer is no longer the file's
  if (result < 0) fail(errorNumberFor(-result));
}

void NumberReader::abandon() {
  if (handle_ < 0) return;
  fileSystem_->close(handle_);  // the run has stopped already; its number stands
  handle_ = -1;
  position_ = length_;
}

}  // namespace pexolin
