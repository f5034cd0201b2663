// What pexolin-explain learns of its input while the engine reads it: the
// bytes pass through this file system on their way to the core's reader,
// which reads them exactly as in pexolin, and each reading's bytes are kept
// (up to kMaxKept), so that places, tokens and excerpts are worked out from
// them. Of a longer reading only the last bytes read are kept past
// kMaxKept, as long as a token told may lie in them: places and tokens are
// still told there, but no excerpt.
#ifndef PEXOLIN_EXPLAIN_INPUT_CAPTURE_H_
#define PEXOLIN_EXPLAIN_INPUT_CAPTURE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "explain/text_lines.h"
#include "host/file_system.h"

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

class InputCapture final : public FileSystem {
 public:
  // The bytes kept of a reading, as many as the page takes.
  static constexpr uint64_t kMaxKept = uint64_t{256} << 20;
  // Past kMaxKept, the bytes kept behind the last read: far more than the
  // reader reads ahead of a token it tells.
  static constexpr uint64_t kWindow = uint64_t{4} << 20;
  // The first bytes of the first reading, kept for what marks a file's kind.
  static constexpr uint32_t kHead = 64;

  // `host` serves the input; the capture only keeps what it serves.
  explicit InputCapture(FileSystem& host) : host_(host) {}

  int32_t openForReading(const char* name) override;
  int32_t create(const char* name) override { return host_.create(name); }
  int32_t read(int32_t handle, uint8_t* data, uint32_t size) override;
  int32_t write(int32_t handle, const uint8_t* data, uint32_t size) override {
    return host_.write(handle, data, size);
  }
  // A first reading that a stop abandoned stays open, for the rest of the
  // file to be looked through (rest()); there is no second reading then.
  int32_t close(int32_t handle) override;
  ~InputCapture() override;
  InputCapture(const InputCapture&) = delete;
  InputCapture& operator=(const InputCapture&) = delete;

  // The first reading ended as a reading ends, not by a stop.
  void readingEnded() { ended_ = true; }
  // The engine's run is over: what is read from here on is explain's own
  // reading on, which the head does not take.
  void engineDone() { engineDone_ = true; }

  // After a stop in the first reading: its input from `offset` (read, and
  // kept) to its end, as a file of its own whose offset 0 is `offset`, read
  // on through the same descriptor and kept as the reading's. Nothing, when
  // the reading was not left open.
  FileSystem* rest(uint64_t offset);
  // After a stop in the first reading: reads on, a block more. Returns
  // false where nothing more comes.
  bool readOn();

  // Openings of the input so far: 1 in the load's reading, 2 in the
  // charging's.
  uint32_t openings() const { return openings_; }
  // Bytes this reading has read so far, and whether they are all it has: it
  // met the end, or its last read gave fewer bytes than asked, as a plain
  // file does only at its end.
  uint64_t bytesRead() const { return read_[current()]; }
  bool atEnd() const { return atEnd_ || lastReadShort_; }
  // Bytes the first reading read in all (so far, while it goes on).
  uint64_t firstReadingBytes() const { return read_[0]; }
  // A reading read more bytes than are kept.
  bool cut() const { return cut_; }

  // The bytes kept of reading `index` (0: the load's, 1: the charging's).
  const std::vector<uint8_t>& bytesOf(size_t index) const { return kept_[index]; }

  struct Place {
    TextPosition position;
    uint64_t carriageReturns;  // CRs before it: lines as skipLine ends them
  };
  // Where `offset` of this reading lies, as far as its bytes are kept.
  // Offsets in order are placed in time linear in the reading's size.
  Place placeOf(uint64_t offset);
  // The line count of this reading at placeOf's last offset.
  const LineCursor& cursor() const { return cursor_; }

  // The byte at `offset` of this reading, if kept.
  std::optional<uint8_t> byteAt(uint64_t offset) const;
  // Bytes [offset, offset + length) of this reading, as far as kept.
  std::string bytesAt(uint64_t offset, uint64_t length) const;

  // Whether the second reading found the first one's bytes before `end`, as
  // far as both are kept.
  bool readAlike(uint64_t end) const;

  // The first reading's first bytes that the engine read, at most kHead.
  const std::string& head() const { return head_; }

 private:
  // The first reading's bytes from an offset on, read on as they are asked.
  class Rest final : public FileSystem {
   public:
    explicit Rest(InputCapture& capture) : capture_(capture) {}
    int32_t openForReading(const char* /*name*/) override { return 0; }
    int32_t create(const char* /*name*/) override { return -1; }
    int32_t read(int32_t handle, uint8_t* data, uint32_t size) override;
    int32_t write(int32_t /*handle*/, const uint8_t* /*data*/, uint32_t /*size*/) override {
      return -1;
    }
    int32_t close(int32_t /*handle*/) override { return 0; }
    uint64_t next = 0;  // the offset of the next byte to serve
    bool ended = false, failed = false;

   private:
    InputCapture& capture_;
  };

  size_t current() const { return openings_ > 1 ? 1 : 0; }
  // The cursor moved on to `offset` over the bytes still kept.
  void advanceTo(uint64_t offset);

  FileSystem& host_;
  Rest rest_{*this};
  std::vector<uint8_t> kept_[2];
  uint64_t read_[2] = {0, 0};
  std::vector<uint8_t> tail_;  // the reading's bytes from tailStart_, past kMaxKept
  uint64_t tailStart_ = kMaxKept;
  LineCursor cursor_;
  uint32_t openings_ = 0;
  std::string head_;
  int32_t handle_ = -1;          // of the reading under way
  std::optional<int32_t> left_;  // an abandoned first reading, still open
  bool ended_ = false;
  bool engineDone_ = false;
  bool cut_ = false;
  bool atEnd_ = false;  // this reading read to the end of the file
  bool lastReadShort_ = false;
};

// The line `offset` of `bytes` lies on, placed at `position`, as far as
// `bytes` hold it; `open` is set when it may go on past them.
Excerpt excerptAt(const std::vector<uint8_t>& bytes, uint64_t offset, TextPosition position,
                  bool* open = nullptr);

// The lone LFs (an LF without a CR before it, which pexolin takes for no
// line end) of `bytes` [0, end), up to an end-of-file mark: how many, and
// where the first one lies.
struct LoneLineFeeds {
  uint64_t count = 0;
  std::optional<TextPosition> first;
};
LoneLineFeeds loneLineFeeds(const std::vector<uint8_t>& bytes, uint64_t end);

}  // namespace pexolin

#endif  // PEXOLIN_EXPLAIN_INPUT_CAPTURE_H_
