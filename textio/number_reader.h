// Reads the input text file as a stream of 32-bit signed numbers.
//
// Tokens are runs of bytes above 32, at most 32 bytes long (a longer run is
// cut and its rest is the next token). Every other byte is blank, except 26,
// the end-of-file mark: it acts as the end of the file, is never consumed,
// and nothing behind it is read. Lines end in CR, or CR LF; a lone LF does not
// end a line, only `skipLine` cares about lines at all.
//
// The reader carries a file status, 0 while all is well. Once it is non-zero
// every operation does nothing (readNumber yields 0) until the caller checks
// it and stops.
#ifndef PEXOLIN_TEXTIO_NUMBER_READER_H_
#define PEXOLIN_TEXTIO_NUMBER_READER_H_

#include <cstdint>

#include "host/file_system.h"
#include "textio/line_kernel.h"
#include "textio/text_bytes.h"

namespace pexolin {

inline constexpr uint32_t kMaxTokenLength = 32;

class NumberReader {
 public:
  // Before the first open, and after a close, the fast paths meet the stop
  // byte at once and hand over to the general ones, which yield nothing.
  NumberReader() { buffer_[0] = kStopByte; }
  NumberReader(const NumberReader&) = delete;
  NumberReader& operator=(const NumberReader&) = delete;

  // Opens `name` of `fileSystem` for reading and resets the status to 0; on
  // failure the status becomes the error number (2 when the file does not
  // exist). Requires that no file is open.
  void open(FileSystem& fileSystem, const char* name);

  // The next token's value. The end of the file or the mark yields 0 and
  // leaves the status alone; an invalid token yields 0 with status 106; a
  // failed read sets the host's error number, though bytes collected before
  // it are still converted (and an invalid part gives 106 instead).
  int32_t readNumber() {
    // The fast path, inline, costs a few instructions a byte for the common
    // token: blanks, an optional sign and one to nine digits (which cannot
    // overflow), ended by a blank or the real mark inside this block.
    // Anything else goes the general way from the token's first byte.
    // The stop byte at length_ is no digit and no blank, so it fails the test
    // below; a set status parks position_ on it, which sends the fast path to
    // the general one at once.
    const uint8_t* q = buffer_ + position_;
    if (*q == ' ') ++q;  // the usual lone blank between two numbers
    while (*q <= kLastBlank) {
      if (*q == kEndOfFileMark) break;
      ++q;
    }
    const uint8_t* const start = q;
    tokenStart_ = blockOffset_ + static_cast<uint32_t>(start - buffer_);
    const bool negative = *q == '-';
    if (negative || *q == '+') ++q;
    const uint8_t* const digits = q;
    uint32_t magnitude = 0;
    // Wraps harmlessly on long digit runs: those go the general way.
    for (uint32_t d; (d = static_cast<uint32_t>(*q) - '0') < 10; ++q) {
      magnitude = magnitude * 10 + d;
    }
    const auto digitCount = static_cast<uint32_t>(q - digits);
    if (digitCount - 1 < 9 && *q <= kLastBlank) {
      position_ = static_cast<uint32_t>(q - buffer_);
      tokenLength_ = static_cast<uint32_t>(q - start);
      return negative ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
    }
    position_ = static_cast<uint32_t>(start - buffer_);
    return readNumberGenerally();
  }

  // The edge lines' common form at once: when the bytes from here are four
  // tokens, each of at most eight bytes, an optional sign and digits, parted
  // by single spaces and ended by CR LF, all inside this block, reads them into
  // `values` and the line end, exactly as four readNumber and a skipLine
  // would, and returns true. Else consumes nothing and returns false.
  bool readLineOfFour(int32_t (&values)[4]) {
    const kernel::active::LineMasks masks = kernel::active::lineMasks(buffer_ + position_);
    const uint32_t length =
        kernel::active::measureLineOfFour(buffer_ + position_, masks, 0, values);
    position_ += length;
    return length != 0;
  }

  // Reads lines of that form one after another, at most `most`, for as long
  // as `take` accepts them: take(values, end) gets a line's values and the
  // file offset behind it, and returns false to leave that line unread.
  // Returns how many lines were taken.
  template <typename Take>
  uint32_t readLinesOfFour(uint32_t most, Take&& take) {
    // The position stays in a register: the caller's stores may be of bytes,
    // which the compiler must otherwise assume to change it. The masks of a
    // window of 64 bytes serve every line that ends in it, three or four.
    uint32_t position = position_;
    uint32_t taken = 0;
    int32_t values[4];
    while (taken < most) {
      const uint8_t* const window = buffer_ + position;
      const kernel::active::LineMasks masks = kernel::active::lineMasks(window);
      uint32_t offset = 0;
      // A line that runs past the window's end shows no byte of another
      // kind in it; the next window starts with that line.
      while (offset < 64 && (~masks.lineBytes >> offset) != 0) {
        const uint32_t length =
            kernel::active::measureLineOfFour(window + offset, masks, offset, values);
        if (length == 0 || !take(values, blockOffset_ + position + length)) {
          position_ = position;
          return taken;
        }
        position += length;
        offset += length;
        if (++taken == most) break;
      }
      if (offset == 0) break;  // a line longer than the window
    }
    position_ = position;
    return taken;
  }

  // The length of a line of the loose form (textio/line_kernel.h) from
  // here, inside this block, with its values; 0 for any other. Consumes
  // nothing: skipTo takes the line.
  uint32_t measureLooseLine(int32_t (&values)[4]) const {
    return kernel::active::measureLooseLine(buffer_ + position_, values);
  }

  // Consumes up to and including the next CR, and an LF right behind it.
  // Stops before the mark and at the end of the file.
  void skipLine() {
    const uint8_t* q = buffer_ + position_;
    while (*q != kCarriageReturn && *q != kEndOfFileMark && *q != kStopByte) ++q;
    // A CR lies before the stop byte at length_, so q[1] is in the buffer.
    if (*q == kCarriageReturn && q[1] == kLineFeed) {
      position_ = static_cast<uint32_t>(q + 2 - buffer_);
      return;
    }
    position_ = static_cast<uint32_t>(q - buffer_);
    skipLineGenerally();
  }

  // Moves on to file offset `offset`, from offset() up to the end of the
  // bytes read so far, taking the bytes in between as consumed.
  // tokenStart() is then not meaningful.
  void skipTo(uint64_t offset) { position_ = static_cast<uint32_t>(offset - blockOffset_); }

  // The buffered bytes from file offset `offset`, which lies between the
  // block's start and the end of the bytes read so far; 40 bytes from there are always
  // readable, the padding behind the data included. Valid until the next
  // read.
  const uint8_t* bytesAt(uint64_t offset) const { return buffer_ + (offset - blockOffset_); }

  // Closes the file; a failure sets the status to its error number.
  void close();

  // Closes the file, if one is open, without a word: for a run that stopped
  // with it open and must not leave a descriptor behind.
  void abandon();

  uint8_t status() const { return status_; }

  // The file offset of the next byte to consume, and where the token of the
  // last readNumber began (equal to offset() after an empty one), which the
  // lines of four leave alone. Neither is meaningful once the status is set.
  uint64_t offset() const { return blockOffset_ + position_; }
  uint64_t tokenStart() const { return tokenStart_; }
  // How many bytes the last readNumber's token took, a bad one's included; 0
  // when none was left. Not meaningful after a failed read.
  uint32_t tokenLength() const { return tokenLength_; }

 private:
  static constexpr uint32_t kBlockSize = 1u << 16;

  // Makes buffer_[position_] valid. False at the end of the file or after a
  // failed read (which sets the status).
  bool refill();
  bool more() { return position_ < length_ || refill(); }
  // Stands behind the data in the buffer. Neither blank, digit nor sign, it
  // ends the fast paths' scans, which then leave the rest to the general ones.
  static constexpr uint8_t kStopByte = 0xFF;

  // Sets a non-zero status and parks position_ on the stop byte at length_,
  // written anew: a failed read may have changed the buffer.
  void fail(uint8_t status) {
    status_ = status;
    position_ = length_;
    buffer_[length_] = kStopByte;
  }
  // readNumber and skipLine for every case, across block ends and failures.
  int32_t readNumberGenerally();
  void skipLineGenerally();

  FileSystem* fileSystem_ = nullptr;
  int32_t handle_ = -1;
  uint8_t status_ = 0;
  bool atEnd_ = false;
  uint32_t position_ = 0;
  uint32_t length_ = 0;
  uint64_t blockOffset_ = 0;  // the file offset of buffer_[0]
  uint64_t tokenStart_ = 0;
  uint32_t tokenLength_ = 0;
  // buffer_[length_] always holds kStopByte, so the fast paths need no bound
  // test of their own; the padding behind it lets the lines of four load a
  // window of 64 bytes from it and 72 from any line in that window. Whatever
  // lies behind the stop byte, a non-digit, cannot reach a value. A reader in static storage, or
  // value-initialized, starts with its buffer zeroed, so that no byte it
  // loads is ever indeterminate; no initializer here, so that a static one
  // costs nothing at start.
  static constexpr uint32_t kPadding = 72;
  static_assert(kPadding >= 40, "bytesAt promises 40 bytes");
  uint8_t buffer_[kBlockSize + kPadding];
};

}  // namespace pexolin

#endif  // PEXOLIN_TEXTIO_NUMBER_READER_H_
