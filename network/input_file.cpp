#include "network/input_file.h"

#include <cstddef>
#include <cstring>

#include "frame/runtime_stop.h"
#include "network/network_state.h"
#include "textio/line_kernel.h"
#include "textio/number_reader.h"

namespace pexolin {
namespace {

// Static, so that its 64 KiB block stays off the stack; both readings share it.
NumberReader Input;

// What the load read, for the charging: its bytes, and for every edge line
// its values and the offset behind it (Loaded[0].end: behind the header). A
// line's reading looked at no byte beyond that offset, the one byte at it
// included; so when the second reading meets the same bytes up to there, it
// would read the same values, and takeLoadedLines hands them out instead.
constexpr uint32_t kNotKept = UINT32_MAX;
static_assert(KeptBytes::kCapacity < kNotKept);
KeptBytes LoadedBytes;
uint32_t LoadedLines;
LoadedLine Loaded[kMaxEdges + 1];

// The offset behind a line as LoadedLine keeps it: kNotKept beyond the kept
// bytes.
uint32_t keptOffset(uint64_t offset) {
  return offset < KeptBytes::kCapacity ? static_cast<uint32_t>(offset) : kNotKept;
}

// Reads one number, tells a listener where its token lay, then checks it.
int32_t readChecked(Reading reading, Field field, uint32_t line, int32_t lo, int32_t hi,
                    Site site) {
  const int32_t value = Input.readNumber();
  if (RunObserver* const observer = runObserver()) {
    const uint64_t start = Input.tokenStart();
    observer->onNumber(reading, field, line, value, start,
                       static_cast<uint32_t>(Input.offset() - start));
  }
  checkRange(value, lo, hi, site);
  return value;
}

// The checks of an edge line whose four values were read whole, in their
// order; the status is still 0.
EdgeLine checkedLine(const EdgeLineSites& sites, const int32_t (&v)[4]) {
  checkRange(v[0], 0, sites.nodeMax, sites.from);
  checkRange(v[1], 0, sites.nodeMax, sites.to);
  checkRange(v[2], kInt16Min, kInt16Max, sites.selectedCost);
  checkRange(v[3], kInt16Min, kInt16Max, sites.unselectedCost);
  return EdgeLine{v[0], v[1], v[2], v[3]};
}

// Reads an edge line token by token, telling a listener of each.
EdgeLine readEdgeLineSingly(const EdgeLineSites& sites, uint32_t line) {
  EdgeLine e{};
  e.from = readChecked(sites.reading, Field::From, line, 0, sites.nodeMax, sites.from);
  e.to = readChecked(sites.reading, Field::To, line, 0, sites.nodeMax, sites.to);
  e.selectedCost = readChecked(sites.reading, Field::SelectedCost, line, kInt16Min, kInt16Max,
                               sites.selectedCost);
  e.unselectedCost = readChecked(sites.reading, Field::UnselectedCost, line, kInt16Min, kInt16Max,
                                 sites.unselectedCost);
  Input.skipLine();
  checkStatus(Input.status(), sites.line);
  return e;
}

}  // namespace

void openInputAndReadHeader(FileSystem& fileSystem, const HeaderSites& sites) {
  Input.open(fileSystem, kInputFileName);
  if (sites.reading == Reading::Load) {
    Input.keepIn(LoadedBytes);
    LoadedLines = 0;
  } else {
    Input.compareWith(LoadedBytes);
  }
  checkStatus(Input.status(), sites.open);
  const int32_t nodes =
      readChecked(sites.reading, Field::NodeCount, 0, 0, kUint16Max, sites.nodeCount);
  Network.NodeCount = static_cast<uint16_t>(nodes);
  const int32_t lines =
      readChecked(sites.reading, Field::EdgeCount, 0, 0, kUint16Max, sites.edgeCount);
  Network.EdgeCount = static_cast<uint16_t>(lines);
  Input.skipLine();
  checkStatus(Input.status(), sites.header);
  if (sites.reading == Reading::Load) Loaded[0].end = keptOffset(Input.offset());
}

EdgeLine readEdgeLine(const EdgeLineSites& sites, uint32_t line) {
  // A listener hears of every token where it lay, so it gets them one by one.
  // In the load, readPlainEdgeLines has already measured the line and left
  // it, as one of another form or one that stops: it is read singly.
  const bool whole = runObserver() == nullptr && sites.reading != Reading::Load;
  EdgeLine e{};
  int32_t v[4];
  if (whole && Input.readLineOfFour(v)) {
    e = checkedLine(sites, v);
  } else {
    e = readEdgeLineSingly(sites, line);
  }
  // In the load, the checks above hold every value to 16 bits, the nodes to
  // 0..255, and only lines that have a slot get here.
  if (sites.reading == Reading::Load && line <= kMaxEdges) {
    Loaded[line] = LoadedLine{static_cast<int16_t>(e.from), static_cast<int16_t>(e.to),
                              static_cast<int16_t>(e.selectedCost),
                              static_cast<int16_t>(e.unselectedCost), keptOffset(Input.offset())};
    LoadedLines = line;
  }
  return e;
}

namespace {

// Keeps a line whose values pass every check of the load, nodes 1..kMaxNodes
// among them, in `kept`; false, and nothing kept, for any other.
bool keepPlainLine(const int32_t (&v)[4], uint64_t end, LoadedLine& kept) {
  // Tested together and, 16-bit as they then are, stored as one word:
  // tested and stored one value at a time, they make the load about 8%
  // slower.
  static_assert(offsetof(LoadedLine, from) == 0 && offsetof(LoadedLine, to) == 2 &&
                offsetof(LoadedLine, selectedCost) == 4 &&
                offsetof(LoadedLine, unselectedCost) == 6);
  static constexpr int32_t kLow[4] = {1, 1, kInt16Min, kInt16Min};
  static constexpr int32_t kHigh[4] = {kMaxNodes, kMaxNodes, kInt16Max, kInt16Max};
  int16_t values[4];
  if (!kernel::active::packInRange(v, kLow, kHigh, values)) return false;
  std::memcpy(&kept, values, sizeof values);
  kept.end = keptOffset(end);
  return true;
}

}  // namespace

uint32_t readPlainEdgeLines(uint32_t line, uint32_t last, const LoadedLine** lines) {
  if (runObserver() != nullptr || line > last) return 0;
  uint32_t next = line;
  const uint32_t n =
      Input.readLinesOfFour(last + 1 - line, [&next](const int32_t(&v)[4], uint64_t end) {
        return keepPlainLine(v, end, Loaded[next++]);
      });
  if (n == 0) return 0;
  LoadedLines = line + n - 1;
  *lines = &Loaded[line];
  return n;
}

uint32_t takeLoadedLines(uint32_t line, uint32_t last, const LoadedLine** lines) {
  if (runObserver() != nullptr || line - 1 >= LoadedLines ||
      Input.offset() != Loaded[line - 1].end) {
    return 0;
  }
  const uint64_t same = Input.sameUntil();
  const uint32_t end = last < LoadedLines ? last : LoadedLines;
  uint32_t next = line;
  while (next <= end && Loaded[next].end < same) ++next;
  if (next == line) return 0;
  Input.skipTo(Loaded[next - 1].end);
  *lines = &Loaded[line];
  return next - line;
}

void closeInput(Reading reading, Site site) {
  if (RunObserver* const observer = runObserver()) observer->onReadingEnd(reading, Input.offset());
  Input.close();
  checkStatus(Input.status(), site);
}

void abandonInput() { Input.abandon(); }

}  // namespace pexolin
