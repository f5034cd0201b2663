#include "network/input_file.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "host/stop.h"
#include "network/network_state.h"
#include "textio/line_kernel.h"
#include "textio/line_of_four.h"
#include "textio/number_reader.h"

namespace pexolin {
namespace {

constexpr Field kEdgeFields[4] = {Field::From, Field::To, Field::SelectedCost,
                                  Field::UnselectedCost};

// Keeps a line whose values pass every check of the load, nodes 1..kMaxNodes
// among them, in `kept`; false, and nothing kept, for any other.
bool keepPlainLine(const int32_t (&v)[4], uint64_t end, LoadedLine& kept) {
  // Tested together and, 16-bit as they then are, stored as one word,
  // which is measurably faster than one value at a time (doc/performance.md).
  static_assert(offsetof(LoadedLine, from) == 0 && offsetof(LoadedLine, to) == 2 &&
                offsetof(LoadedLine, selectedCost) == 4 &&
                offsetof(LoadedLine, unselectedCost) == 6);
  // A node must pass its check as read and its check once the line is read.
  static constexpr int32_t kLow[4] = {
      std::max(rangeOf(Site::LoadFrom).lo, rangeOf(Site::LoadMarkFrom).lo),
      std::max(rangeOf(Site::LoadTo).lo, rangeOf(Site::LoadMarkTo).lo),
      rangeOf(Site::LoadSelectedCost).lo, rangeOf(Site::LoadUnselectedCost).lo};
  static constexpr int32_t kHigh[4] = {
      std::min(rangeOf(Site::LoadFrom).hi, rangeOf(Site::LoadMarkFrom).hi),
      std::min(rangeOf(Site::LoadTo).hi, rangeOf(Site::LoadMarkTo).hi),
      rangeOf(Site::LoadSelectedCost).hi, rangeOf(Site::LoadUnselectedCost).hi};
  int16_t values[4];
  if (!kernel::active::packInRange(v, kLow, kHigh, values)) return false;
  std::memcpy(&kept, values, sizeof values);
  kept.end = FirstReading::keptOffset(end);
  return true;
}

// Whether each of a line's values lies in the range its field is checked
// against as it is read.
bool passesChecks(const int32_t (&v)[4], const EdgeLineSites& sites) {
  bool passes = true;
  for (uint32_t k = 0; k < 4; ++k) {
    passes = passes && sites.ranges[k].lo <= v[k] && v[k] <= sites.ranges[k].hi;
  }
  return passes;
}

}  // namespace

int32_t InputFile::readChecked(Field field, uint32_t line, Range range, Site site) {
  // A read after a failed one in the same statement reads nothing.
  const bool reads = reader_.status() == 0;
  const int32_t value = reader_.readNumber();
  if (observer_ != nullptr && reads) {
    observer_->onNumber(reading_, field, line, value, reader_.tokenStart(), reader_.tokenLength());
  }
  checkRange(value, range.lo, range.hi, site);
  return value;
}

uint64_t InputFile::tellLineOfFour(uint32_t line, uint64_t start, const LoadedLine& kept) {
  const int32_t values[4] = {kept.from, kept.to, kept.selectedCost, kept.unselectedCost};
  const uint8_t* const bytes = reader_.bytesAt(start);
  observer_->onLineOfFour(reading_, line, values, start, bytes);
  if (kept.end != FirstReading::kNotKept) return kept.end;
  uint64_t starts[4];
  uint32_t lengths[4];
  return start + tokensOfLineOfFour(bytes, start, starts, lengths);
}

Header InputFile::openAndReadHeader(FileSystem& fileSystem, const HeaderSites& sites,
                                    RunObserver* observer) {
  open(fileSystem, sites.reading, sites.open, observer);
  return readHeader(sites);
}

void InputFile::open(FileSystem& fileSystem, Reading reading, Site site, RunObserver* observer) {
  observer_ = observer;
  reading_ = reading;
  reader_.open(fileSystem, kInputFileName);
  checkStatus(reader_.status(), site);
}

Header InputFile::readHeader(const HeaderSites& sites) {
  const int32_t nodes = readChecked(Field::NodeCount, 0, sites.nodeCountRange, sites.nodeCount);
  const int32_t lines = readChecked(Field::EdgeCount, 0, sites.edgeCountRange, sites.edgeCount);
  reader_.skipLine();
  checkStatus(reader_.status(), sites.header);
  return Header{static_cast<uint16_t>(nodes), static_cast<uint16_t>(lines)};
}

EdgeLine InputFile::readEdgeLine(const EdgeLineSites& sites, uint32_t line) {
  // In the load, readPlainEdgeLines has already measured the line and left
  // it, as one of another form or one that stops: it is read singly.
  if (sites.reading != Reading::Load) {
    const uint64_t start = reader_.offset();
    int32_t v[4];
    if (reader_.readLineOfFour(v)) {
      // Each value is told, then checked, as if read on its own.
      uint64_t starts[4];
      uint32_t lengths[4];
      if (observer_ != nullptr) tokensOfLineOfFour(reader_.bytesAt(start), start, starts, lengths);
      const Site site[4] = {sites.from, sites.to, sites.selectedCost, sites.unselectedCost};
      for (uint32_t k = 0; k < 4; ++k) {
        if (observer_ != nullptr) {
          observer_->onNumber(reading_, kEdgeFields[k], line, v[k], starts[k], lengths[k]);
        }
        checkRange(v[k], sites.ranges[k].lo, sites.ranges[k].hi, site[k]);
      }
      return EdgeLine{v[0], v[1], v[2], v[3]};
    }
  }
  if (kernel::active::kReadsLooseLines && sites.reading == Reading::Load) {
    // A line of the loose form (tabs, more blanks, words behind the numbers)
    // is taken whole when its values pass their checks, and told value by
    // value as the reading below would tell it; else that reading reads it.
    int32_t v[4];
    const uint32_t length = reader_.measureLooseLine(v);
    if (length != 0 && passesChecks(v, sites)) {
      if (observer_ != nullptr) {
        const uint64_t start = reader_.offset();
        uint64_t starts[4];
        uint32_t lengths[4];
        tokensOfLooseLine(reader_.bytesAt(start), start, starts, lengths);
        for (uint32_t k = 0; k < 4; ++k) {
          observer_->onNumber(reading_, kEdgeFields[k], line, v[k], starts[k], lengths[k]);
        }
      }
      reader_.skipTo(reader_.offset() + length);
      return EdgeLine{v[0], v[1], v[2], v[3]};
    }
  }
  EdgeLine e{};
  e.from = readChecked(Field::From, line, sites.ranges[0], sites.from);
  e.to = readChecked(Field::To, line, sites.ranges[1], sites.to);
  e.selectedCost = readChecked(Field::SelectedCost, line, sites.ranges[2], sites.selectedCost);
  e.unselectedCost =
      readChecked(Field::UnselectedCost, line, sites.ranges[3], sites.unselectedCost);
  reader_.skipLine();
  checkStatus(reader_.status(), sites.line);
  return e;
}

uint32_t InputFile::readPlainEdgeLines(uint32_t line, uint32_t last, FirstReading& first) {
  if (line > last) return 0;
  const uint64_t runStart = reader_.offset();
  LoadedLine* const lines = first.linesFrom(line);
  uint32_t next = 0;
  const uint32_t n =
      reader_.readLinesOfFour(last + 1 - line, [&next, lines](const int32_t(&v)[4], uint64_t end) {
        return keepPlainLine(v, end, lines[next++]);
      });
  if (n == 0) return 0;
  first.keptUpTo(line + n - 1);
  if (observer_ != nullptr) {
    // Each line starts where the one before it ended.
    uint64_t start = runStart;
    for (uint32_t k = 0; k < n; ++k) start = tellLineOfFour(line + k, start, lines[k]);
  }
  return n;
}

uint32_t InputFile::takeUnchangedLines(uint32_t line, uint32_t last, const FirstReading& first,
                                       const LoadedLine** lines) {
  uint64_t end = 0;
  const uint32_t n = first.unchangedLines(line, last, reader_.offset(), lines, &end);
  if (n == 0) return 0;
  reader_.skipTo(end);
  if (observer_ != nullptr) observer_->onLinesTaken(line, n);
  return n;
}

void InputFile::close(Reading reading, Site site) {
  if (observer_ != nullptr) observer_->onReadingEnd(reading, reader_.offset());
  reader_.close();
  checkStatus(reader_.status(), site);
}

}  // namespace pexolin
