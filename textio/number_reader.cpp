#include "textio/number_reader.h"

#include "frame/host_errors.h"
#include "textio/convert_token.h"

namespace pexolin {
void NumberReader::open(FileSystem& fileSystem, const char* name) {
  fileSystem_ = &fileSystem;
  status_ = 0;
  atEnd_ = false;
  position_ = 0;
  length_ = 0;
  buffer_[0] = kEndOfFileMark;
  handle_ = fileSystem_->openForReading(name);
  if (handle_ < 0) {
    status_ = errorNumberFor(-handle_);
    handle_ = -1;
  }
}

bool NumberReader::refill() {
  if (atEnd_ || status_ != 0 || handle_ < 0) return false;
  const int32_t n = fileSystem_->read(handle_, buffer_, kBlockSize);
  if (n < 0) {
    status_ = errorNumberFor(-n);
    return false;
  }
  if (n == 0) {
    atEnd_ = true;
    return false;
  }
  position_ = 0;
  length_ = static_cast<uint32_t>(n);
  buffer_[length_] = kEndOfFileMark;
  return true;
}

int32_t NumberReader::readNumberGenerally() {
  if (status_ != 0) return 0;
  for (;;) {
    uint32_t p = position_;
    while (buffer_[p] <= kLastBlank && buffer_[p] != kEndOfFileMark) ++p;
    position_ = p;
    if (buffer_[p] != kEndOfFileMark) break;
    if (p < length_ || !refill()) return 0;  // the real mark, or nothing left
  }
  uint8_t token[kMaxTokenLength];
  uint32_t length = 0;
  while (length < kMaxTokenLength && more()) {
    const uint8_t b = buffer_[position_];
    if (b <= kLastBlank) break;  // blanks and the mark both end a token
    token[length++] = b;
    ++position_;
  }
  int32_t value = 0;
  if (!convertToken(token, length, &value)) {
    status_ = kBadNumber;
    return 0;
  }
  return value;
}

void NumberReader::skipLineGenerally() {
  if (status_ != 0) return;
  for (;;) {
    uint32_t p = position_;
    while (buffer_[p] != kCarriageReturn && buffer_[p] != kEndOfFileMark) ++p;
    if (buffer_[p] == kCarriageReturn) {
      position_ = p + 1;
      if (more() && buffer_[position_] == kLineFeed) ++position_;
      return;
    }
    position_ = p;
    if (p < length_ || !refill()) return;  // the real mark, or nothing left
  }
}

void NumberReader::close() {
  if (handle_ < 0) return;
  const int32_t result = fileSystem_->close(handle_);
  handle_ = -1;
  if (result < 0) status_ = errorNumberFor(-result);
}

}  // namespace pexolin
