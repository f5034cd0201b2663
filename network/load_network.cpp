#include "network/load_network.h"

#include "frame/host_errors.h"
#include "frame/runtime_stop.h"
#include "network/input_file.h"
#include "network/network_state.h"

namespace pexolin {
namespace {

uint16_t CompletionPairs;

constexpr HeaderSites kHeaderSites = {Reading::Load, Site::LoadOpen, Site::LoadNodeCount,
                                      Site::LoadEdgeCount, Site::LoadHeader};
constexpr EdgeLineSites kEdgeLineSites = {Reading::Load,          255,
                                          Site::LoadFrom,         Site::LoadTo,
                                          Site::LoadSelectedCost, Site::LoadUnselectedCost,
                                          Site::LoadEdgeLine};

void markPair(int32_t from, int32_t to) {
  checkRange(from, 1, kMaxNodes, Site::LoadMarkFrom);
  checkRange(to, 1, kMaxNodes, Site::LoadMarkTo);
  Network.PairMarks[from][to] = true;
  Network.PairMarks[to][from] = true;
}

void readEdgeLines() {
  // The count bounds a signed 16-bit loop, so a count above 32767 is refused
  // before any edge line is read.
  const int32_t lines = Network.EdgeCount;
  checkRange(lines, kInt16Min, kInt16Max, Site::LoadEdgeBound);
  for (int32_t i = 1; i <= lines; ++i) {
    checkRange(i, 1, kMaxEdges, Site::LoadSlot);
    const EdgeLine line = readEdgeLine(kEdgeLineSites, static_cast<uint32_t>(i));
    // Node numbers are only checked against the table once the whole line is
    // read: 0 and 101..255 fit the field.
    markPair(line.from, line.to);
    Network.EdgeList[i] = Edge{static_cast<uint8_t>(line.from), static_cast<uint8_t>(line.to),
                               line.selectedCost - line.unselectedCost};
  }
}

// Appends a weight-0 edge (i, j) for every j in i+1..last that no line named.
void completeRow(int32_t i, int32_t last, uint32_t& count) {
  const bool* const named = Network.PairMarks[i];
  if (count + static_cast<uint32_t>(last - i) <= kMaxEdges) {
    // Even with none of them named, the row fits: no pair needs the check.
    // The count is kept in a local, which no store to a slot can change.
    Edge* const slots = Network.EdgeList;
    uint32_t n = count;
    for (int32_t j = i + 1; j <= last; ++j) {
      if (!named[j]) slots[++n] = Edge{static_cast<uint8_t>(i), static_cast<uint8_t>(j), 0};
    }
    count = n;
    return;
  }
  for (int32_t j = i + 1; j <= last; ++j) {
    if (named[j]) continue;
    // Only repeated pairs, self-loops and nodes above the count leave too
    // few slots.
    ++count;
    checkRange(static_cast<int32_t>(count), 1, kMaxEdges, Site::CompletionSlot);
    Network.EdgeList[count] = Edge{static_cast<uint8_t>(i), static_cast<uint8_t>(j), 0};
  }
}

void completePairs() {
  const int32_t nodes = Network.NodeCount;
  checkRange(nodes, kInt16Min, kInt16Max, Site::LoadNodeBound);
  uint32_t count = Network.EdgeCount;
  // The pairs (i, j) with i < j <= 100 all lie in the table, and the first
  // pair beyond it is (1, 101): a node count above 100 completes node 1's
  // pairs up to 100 and stops there, exactly where a check of every pair
  // would stop.
  if (nodes > kMaxNodes) {
    completeRow(1, kMaxNodes, count);
    RuntimeStop(kRangeError, Site::CompletionNode);
  }
  for (int32_t i = 1; i <= nodes; ++i) completeRow(i, nodes, count);
  // Within 5000 by the check in completeRow.
  CompletionPairs = static_cast<uint16_t>(count - Network.EdgeCount);
  Network.EdgeCount = static_cast<uint16_t>(count);
}

}  // namespace

void loadNetwork(FileSystem& fileSystem) {
  CompletionPairs = 0;
  openInputAndReadHeader(fileSystem, kHeaderSites);
  readEdgeLines();
  closeInput(Reading::Load, Site::LoadClose);
  completePairs();
}

uint16_t completionPairs() { return CompletionPairs; }

}  // namespace pexolin
