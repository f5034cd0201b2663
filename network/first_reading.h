// What the load's reading of the input learnt, kept for the charging's: the
// bytes it read (as far as they fit) and each edge line's values with the
// offset behind the line. The charging still reads every byte, through this
// same object, which compares them with the kept ones as they come; a line
// whose bytes are all found unchanged, up to and including the one behind it
// (the last one its reading looked at), would read the same values again, so
// they are taken from here instead.
#ifndef PEXOLIN_NETWORK_FIRST_READING_H_
#define PEXOLIN_NETWORK_FIRST_READING_H_

#include <cstdint>

#include "host/file_system.h"
#include "network/network_state.h"

namespace pexolin {

// What the load read of an edge line.
struct LoadedLine {
  int16_t from, to;  // the load takes only 0..255
  int16_t selectedCost, unselectedCost;
  uint32_t end;  // the file offset behind the line, if within the kept bytes
};

class FirstReading {
 public:
  static constexpr uint32_t kCapacity = 1u << 18;   // bytes kept at most
  static constexpr uint32_t kNotKept = UINT32_MAX;  // an end beyond the kept bytes
  static_assert(kCapacity < kNotKept);

  FirstReading() = default;
  FirstReading(const FirstReading&) = delete;
  FirstReading& operator=(const FirstReading&) = delete;

  // The load's way to its input: `host`, whose bytes are kept as they are
  // read. Forgets any earlier reading. Valid until the next call.
  FileSystem& keeping(FileSystem& host);
  // The charging's way to its input: `host`, whose bytes are compared with
  // the kept ones as they are read. Valid until the next call.
  FileSystem& comparing(FileSystem& host);

  // The load read the header, ending at `end`.
  void keepHeader(uint64_t end) { lines_[0].end = keptOffset(end); }
  // The load read edge line `line` (1..kMaxEdges, in order) with these
  // values, ending at `end`.
  void keepLine(uint32_t line, int32_t from, int32_t to, int32_t selectedCost,
                int32_t unselectedCost, uint64_t end) {
    lines_[line] = LoadedLine{static_cast<int16_t>(from), static_cast<int16_t>(to),
                              static_cast<int16_t>(selectedCost),
                              static_cast<int16_t>(unselectedCost), keptOffset(end)};
    kept_ = line;
  }
  // Where a run of lines from `line` on is kept as the load reads them.
  LoadedLine* linesFrom(uint32_t line) { return &lines_[line]; }
  // The load kept lines up to `last` in place through linesFrom.
  void keptUpTo(uint32_t last) { kept_ = last; }

  // In the charging, at file offset `offset` before edge line `line`: how
  // many of the lines line .. last the load read from these very bytes (0:
  // the next one must be read). *lines points at the first, and *end is the
  // offset behind the last.
  uint32_t unchangedLines(uint32_t line, uint32_t last, uint64_t offset, const LoadedLine** lines,
                          uint64_t* end) const;

  static uint32_t keptOffset(uint64_t offset) {
    return offset < kCapacity ? static_cast<uint32_t>(offset) : kNotKept;
  }

 private:
  // Stands between the reader and the host for one reading.
  class Tap final : public FileSystem {
   public:
    explicit Tap(FirstReading& owner) : owner_(owner) {}
    void start(FileSystem& host, bool keep) {
      host_ = &host;
      keep_ = keep;
      offset_ = 0;
    }
    int32_t openForReading(const char* name) override;
    int32_t create(const char* name) override { return host_->create(name); }
    int32_t read(int32_t handle, uint8_t* data, uint32_t size) override;
    int32_t write(int32_t handle, const uint8_t* data, uint32_t size) override {
      return host_->write(handle, data, size);
    }
    int32_t close(int32_t handle) override { return host_->close(handle); }

   private:
    FirstReading& owner_;
    FileSystem* host_ = nullptr;
    bool keep_ = false;
    uint64_t offset_ = 0;  // of the next byte read
  };

  // Blocks come in file order, so the kept bytes and the known-equal ones
  // only ever grow at their end; once short, they stay so.
  void keep(uint64_t offset, const uint8_t* data, uint32_t size);
  void compare(uint64_t offset, const uint8_t* data, uint32_t size);

  Tap tap_{*this};
  uint32_t length_ = 0;     // bytes_[0 .. length_) are the file's first bytes
  uint64_t sameUntil_ = 0;  // the charging's first bytes found equal to them
  uint32_t kept_ = 0;       // lines_[1 .. kept_] hold the load's edge lines
  // No initializers: a static state costs nothing at start, and a reading
  // writes what it later reads.
  LoadedLine lines_[kMaxEdges + 1];  // lines_[0].end: behind the header
  uint8_t bytes_[kCapacity];
};

}  // namespace pexolin

#endif  // PEXOLIN_NETWORK_FIRST_READING_H_
