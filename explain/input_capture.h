// What pexolin-explain learns of its input while the engine reads it: the
// bytes pass through this file system on their way to the core's reader,
// which reads them exactly as in pexolin, and only what a report can show is
// kept: lines counted as they pass, the last bytes read, a few bytes of the
// lines that tokens lie on, and a fingerprint of each reading. Its memory is
// the same for a file of any size or kind (a pipe, a FIFO, a device).
#ifndef PEXOLIN_EXPLAIN_INPUT_CAPTURE_H_
#define PEXOLIN_EXPLAIN_INPUT_CAPTURE_H_

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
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
  // Who holds tokens the capture must still place and show: told before
  // the capture lets go of them.
  class Holder {
   public:
    virtual void releaseHold() = 0;

   protected:
    ~Holder() = default;
  };

  // The last bytes read, kept: more than twice the reader's block, so that
  // every token the reader tells of is still there.
  static constexpr uint32_t kKept = 1u << 18;
  // The first bytes of the first reading, kept for what marks a file's kind.
  static constexpr uint32_t kHead = 64;

  // `host` serves the input; the capture only watches what it serves.
  // `ring` holds the kept bytes: made kKept long if it is shorter, its
  // contents are not read before they are written, so that one ring can
  // serve run after run without being cleared.
  InputCapture(FileSystem& host, std::vector<uint8_t>& ring);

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

  // Asks to be told (holder.releaseHold()) before the bytes from `offset`
  // on are overwritten or passed by the line count; one hold at a time,
  // given up by letGo().
  void hold(uint64_t offset, Holder& holder) {
    holdFrom_ = offset;
    holder_ = &holder;
  }
  void letGo() { holder_ = nullptr; }

  // The first reading ended as a reading ends, not by a stop.
  void readingEnded() { ended_ = true; }
  // The engine's run is over: what is read from here on is explain's own
  // reading on, which the head does not take.
  void engineDone() { engineDone_ = true; }

  // After a stop in the first reading: its input from `offset` (at most
  // kKept / 2 behind what was read) to its end, as a file of its own whose
  // offset 0 is `offset`, read on through the same descriptor; the places
  // of its bytes go on counting (placeOf(offset + n)). Nothing, when the
  // reading was not left open.
  FileSystem* rest(uint64_t offset);

  // After a stop in the first reading: reads on, as rest() would, only
  // until every line watched (watchLine) has come as far as it is kept.
  void readWhileWatched();

  // Openings of the input so far: 1 in the load's reading, 2 in the
  // charging's.
  uint32_t openings() const { return openings_; }
  // Bytes this reading has read so far, and whether they are all it has: it
  // met the end, or its last read gave fewer bytes than asked, as a plain
  // file does only at its end.
  uint64_t bytesRead() const { return read_; }
  bool atEnd() const { return atEnd_ || lastReadShort_; }
  // Bytes the first reading read in all (so far, while it goes on).
  uint64_t firstReadingBytes() const { return openings_ > 1 ? firstRead_ : read_; }

  struct Place {
    TextPosition position;
    uint64_t carriageReturns;  // CRs before it: lines as skipLine ends them
  };
  // Where `offset` of this reading lies. Offsets must come in order, none
  // behind what has been read less kKept / 2.
  Place placeOf(uint64_t offset);

  // The byte at `offset` of this reading, if read and still kept.
  std::optional<uint8_t> byteAt(uint64_t offset) const;
  // Moves the line count (at placeOf's last offset) on to `end` at once,
  // and returns true, when the bytes up to there are read, still kept, and
  // hold no CR, LF, end-of-file mark or `also`; otherwise returns false and
  // moves nothing.
  bool passPlain(uint64_t end, uint8_t also);
  // Moves the line count on to `end` at once over a line the reader took as
  // a line of four, which starts at the count's offset: its bytes before
  // its final CR LF are digits, signs and single spaces.
  void passLineOfFour(uint64_t end);
  // Takes the CR LF at the line count's offset at once, when one is there
  // (read and still kept).
  void passLineEnd();
  // Bytes [offset, offset + length) of this reading, as far as read and kept.
  std::string bytesAt(uint64_t offset, uint64_t length) const;

  // Starts keeping the line around `offset` (placeOf(offset) first), as the
  // rest of it comes. Returns its key.
  uint32_t watchLine(uint64_t offset);
  // The line kept under `key`, as far as it came; forgets it.
  Excerpt takeLine(uint32_t key);
  void dropLine(uint32_t key) { lines_.erase(key); }

  // This reading's bytes up to `offset` (placeOf(offset) first): a
  // fingerprint and their count.
  struct Fingerprint {
    uint64_t length, hash;
    bool operator==(const Fingerprint&) const = default;
  };
  Fingerprint fingerprint(uint64_t offset);

  // The first reading's first bytes that the engine read, at most kHead.
  const std::string& head() const { return head_; }

  // Lone LFs of the first reading, up to an end-of-file mark, up to where
  // stopCountingLineFeeds() is called (the load's end) and before the
  // offset countLineFeedsBefore() gives, and the first one's place.
  uint64_t loneLineFeeds() const { return loneLineFeeds_; }
  std::optional<TextPosition> firstLoneLineFeed() const { return firstLoneLineFeed_; }
  void stopCountingLineFeeds() { countLineFeeds_ = false; }
  void countLineFeedsBefore(uint64_t offset) { lineFeedsBefore_ = offset; }
  // Counts the lone LFs of everything read so far that are still to count
  // (see loneLineFeeds), without moving the line count but to the first.
  void countLoneLineFeeds();

  // The line count of this reading as it stands (placeOf's last offset).
  const LineCursor& cursor() const { return cursor_; }

 private:
  struct Watch {
    Excerpt excerpt;
    uint64_t next;  // the offset of the next byte it wants
    bool open;
  };

  void advanceTo(uint64_t offset);
  void takeByte(uint8_t byte);
  // The 8 bytes from `offset`, which lie before the ring's end (as every
  // word at a multiple of 8 does), the first in the low end.
  uint64_t wordAt(uint64_t offset) const;
  void hashTo(uint64_t offset);
  // The lone LFs among bytes [begin, end) of this reading, all kept; the
  // byte before `begin` was a CR when `afterCarriageReturn`.
  uint64_t loneLineFeedsIn(uint64_t begin, uint64_t end, bool afterCarriageReturn) const;
  // The first offset in [begin, end) of this reading, all kept, that holds
  // `byte`, or `end`.
  uint64_t findByte(uint64_t begin, uint64_t end, uint8_t byte) const;
  void feed(Watch& watch);

  // Serves the rest of an abandoned first reading.
  class Rest final : public FileSystem {
   public:
    explicit Rest(InputCapture& owner) : owner_(owner) {}
    void start(uint64_t offset) { next_ = offset; }
    int32_t openForReading(const char* name) override;
    int32_t create(const char* /*name*/) override { return -1; }
    int32_t read(int32_t handle, uint8_t* data, uint32_t size) override;
    int32_t write(int32_t /*handle*/, const uint8_t* /*data*/, uint32_t /*size*/) override {
      return -1;
    }
    int32_t close(int32_t /*handle*/) override { return 0; }

   private:
    InputCapture& owner_;
    uint64_t next_ = 0;  // the file offset of the next byte to serve
    bool failed_ = false;
  };

  FileSystem& host_;
  std::vector<uint8_t>& kept_;  // byte i of the reading at kept_[i % kKept]
  uint64_t read_ = 0;
  uint64_t firstRead_ = 0;
  uint32_t openings_ = 0;
  LineCursor cursor_;
  // Of the reading's whole words before hashed_ (a multiple of 8), word i
  // in lane i % 4, which lets four words be mixed at once.
  std::array<uint64_t, 4> hash_{};
  uint64_t hashed_ = 0;
  std::string head_;
  uint64_t loneLineFeeds_ = 0;
  std::optional<TextPosition> firstLoneLineFeed_;
  bool countLineFeeds_ = true;
  uint64_t lineFeedsBefore_ = UINT64_MAX;
  std::map<uint32_t, Watch> lines_;
  std::vector<uint32_t> open_;  // keys of lines still coming
  uint32_t nextKey_ = 0;
  int32_t handle_ = -1;          // of the reading under way
  std::optional<int32_t> left_;  // an abandoned first reading, still open
  bool ended_ = false;
  bool engineDone_ = false;
  uint64_t holdFrom_ = 0;
  Holder* holder_ = nullptr;
  bool atEnd_ = false;  // this reading read to the end of the file
  bool lastReadShort_ = false;
  Rest rest_{*this};
};

}  // namespace pexolin

#endif  // PEXOLIN_EXPLAIN_INPUT_CAPTURE_H_
