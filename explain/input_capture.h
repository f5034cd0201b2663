// What pexolin-explain learns of its input while the engine reads it: the
// bytes pass through this file system on their way to the core's reader,
// which reads them exactly as in pexolin, and only what a report can show is
// kept: lines counted as they pass (line_count.h), the last bytes read
// (kept_bytes.h), a few bytes of the lines that tokens lie on
// (line_watches.h), a fingerprint of each reading (reading_hash.h), the lone
// LFs (lone_line_feeds.h) and the file's head. Its memory is the same for a
// file of any size or kind (a pipe, a FIFO, a device).
#ifndef PEXOLIN_EXPLAIN_INPUT_CAPTURE_H_
#define PEXOLIN_EXPLAIN_INPUT_CAPTURE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "explain/kept_bytes.h"
#include "explain/line_count.h"
#include "explain/line_watches.h"
#include "explain/lone_line_feeds.h"
#include "explain/reading_hash.h"
#include "explain/rest_of_file.h"
#include "explain/text_lines.h"
#include "host/file_system.h"

namespace pexolin {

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

  static constexpr uint32_t kKept = KeptBytes::kSize;
  // The first bytes of the first reading, kept for what marks a file's kind.
  static constexpr uint32_t kHead = 64;

  // `host` serves the input; the capture only watches what it serves.
  // `ring` holds the kept bytes (see KeptBytes).
  InputCapture(FileSystem& host, std::vector<uint8_t>& ring) : host_(host), kept_(ring) {}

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
  uint64_t bytesRead() const { return kept_.end(); }
  bool atEnd() const { return atEnd_ || lastReadShort_; }
  // Bytes the first reading read in all (so far, while it goes on).
  uint64_t firstReadingBytes() const { return openings_ > 1 ? firstRead_ : kept_.end(); }

  using Place = LineCount::Place;
  // Where `offset` of this reading lies. Offsets must come in order, none
  // behind what has been read less kKept / 2.
  Place placeOf(uint64_t offset) { return lines_.placeOf(offset); }

  // The byte at `offset` of this reading, if read and still kept.
  std::optional<uint8_t> byteAt(uint64_t offset) const { return kept_.byteAt(offset); }
  // The line count's quick moves (LineCount), from placeOf's last offset.
  bool passPlain(uint64_t end, uint8_t also) { return lines_.passPlain(end, also); }
  void passLineOfFour(uint64_t end) { lines_.passLineOfFour(end); }
  void passLineEnd() { lines_.passLineEnd(); }
  // Bytes [offset, offset + length) of this reading, as far as read and kept.
  std::string bytesAt(uint64_t offset, uint64_t length) const {
    return kept_.bytesAt(offset, length);
  }

  // Starts keeping the line around `offset` (placeOf(offset) first), as the
  // rest of it comes. Returns its key.
  uint32_t watchLine(uint64_t offset);
  // The line kept under `key`, as far as it came; forgets it.
  Excerpt takeLine(uint32_t key) { return watches_.take(key); }
  void dropLine(uint32_t key) { watches_.drop(key); }

  using Fingerprint = pexolin::Fingerprint;
  // This reading's bytes up to `offset` (placeOf(offset) first): a
  // fingerprint and their count.
  Fingerprint fingerprint(uint64_t offset);

  // The first reading's first bytes that the engine read, at most kHead.
  const std::string& head() const { return head_; }

  // Lone LFs of the first reading, up to an end-of-file mark, up to where
  // stopCountingLineFeeds() is called (the load's end) and before the
  // offset countLineFeedsBefore() gives, and the first one's place.
  uint64_t loneLineFeeds() const { return lone_.count(); }
  std::optional<TextPosition> firstLoneLineFeed() const { return lone_.first(); }
  void stopCountingLineFeeds() { lone_.stop(); }
  void countLineFeedsBefore(uint64_t offset) { lone_.stopAt(offset); }
  // Counts the lone LFs of everything read so far that are still to count
  // (see loneLineFeeds), without moving the line count but to the first.
  void countLoneLineFeeds() { lone_.countRest(lines_, kept_, kept_.end()); }

  // The line count of this reading as it stands (placeOf's last offset).
  const LineCursor& cursor() const { return lines_.cursor(); }

 private:
  FileSystem& host_;
  KeptBytes kept_;
  LoneLineFeeds lone_;
  LineCount lines_{kept_, lone_};
  ReadingHash hash_;
  LineWatches watches_;
  RestOfFile rest_{*this, kept_};
  uint64_t firstRead_ = 0;
  uint32_t openings_ = 0;
  std::string head_;
  int32_t handle_ = -1;          // of the reading under way
  std::optional<int32_t> left_;  // an abandoned first reading, still open
  bool ended_ = false;
  bool engineDone_ = false;
  uint64_t holdFrom_ = 0;
  Holder* holder_ = nullptr;
  bool atEnd_ = false;  // this reading read to the end of the file
  bool lastReadShort_ = false;
};

}  // namespace pexolin

#endif  // PEXOLIN_EXPLAIN_INPUT_CAPTURE_H_
