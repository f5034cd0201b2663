#include "network/load_network.h"

#include "frame/host_errors.h"
#include "frame/runtime_stop.h"
#include "network/network_state.h"
#include "textio/number_reader.h"

namespace pexolin {
namespace {

constexpr int32_t kInt16Min = -32768;
constexpr int32_t kInt16Max = 32767;

void markPair(int32_t from, int32_t to) {
  checkRange(from, 1, kMaxNodes, Site::LoadMarkFrom);
  checkRange(to, 1, kMaxNodes, Site::LoadMarkTo);
  Network.PairMarks[from][to] = true;
  Network.PairMarks[to][from] = true;
}

void readEdgeLines(NumberReader& reader) {
  // The count bounds a signed 16-bit loop, so a count above 32767 is refused
  // before any edge line is read.
  const int32_t lines = Network.EdgeCount;
  checkRange(lines, kInt16Min, kInt16Max, Site::LoadEdgeBound);
  for (int32_t i = 1; i <= lines; ++i) {
    checkRange(i, 1, kMaxEdges, Site::LoadSlot);
    Edge& edge = Network.EdgeList[i];
    const int32_t from = reader.readNumber();
    checkRange(from, 0, 255, Site::LoadFrom);
    edge.from = static_cast<uint8_t>(from);
    const int32_t to = reader.readNumber();
    checkRange(to, 0, 255, Site::LoadTo);
    edge.to = static_cast<uint8_t>(to);
    const int32_t selectedCost = reader.readNumber();
    checkRange(selectedCost, kInt16Min, kInt16Max, Site::LoadSelectedCost);
    const int32_t unselectedCost = reader.readNumber();
    checkRange(unselectedCost, kInt16Min, kInt16Max, Site::LoadUnselectedCost);
    reader.skipLine();
    checkStatus(reader.status(), Site::LoadEdgeLine);
    // Node numbers are only checked against the table once the whole line is
    // read: 0 and 101..255 fit the field.
    markPair(edge.from, edge.to);
    edge.weight = selectedCost - unselectedCost;
  }
}

void completePairs() {
  const int32_t nodes = Network.NodeCount;
  checkRange(nodes, kInt16Min, kInt16Max, Site::LoadNodeBound);
  // The pairs (i, j) with i < j <= 100 all lie in the table. The first pair
  // beyond it is (1, 101), so a node count above 100 stops right after the
  // first row, exactly where a check of every pair would stop.
  const int32_t last = nodes < kMaxNodes ? nodes : kMaxNodes;
  uint32_t count = Network.EdgeCount;
  for (int32_t i = 1; i <= last; ++i) {
    const bool* const named = Network.PairMarks[i];
    for (int32_t j = i + 1; j <= last; ++j) {
      if (named[j]) continue;
      // Only repeated pairs, self-loops and nodes above the count leave too
      // few slots.
      ++count;
      checkRange(static_cast<int32_t>(count), 1, kMaxEdges, Site::CompletionSlot);
      Network.EdgeList[count] = Edge{static_cast<uint8_t>(i), static_cast<uint8_t>(j), 0};
    }
    if (nodes > last) RuntimeStop(kRangeError, Site::CompletionNode);
  }
  // Within 5000 by the check above; nothing reads the count after a stop.
  Network.EdgeCount = static_cast<uint16_t>(count);
}

}  // namespace

void openInputAndReadHeader(NumberReader& reader, FileSystem& fileSystem,
                            const HeaderSites& sites) {
  reader.open(fileSystem, kInputFileName);
  checkStatus(reader.status(), sites.open);
  const int32_t nodes = reader.readNumber();
  checkRange(nodes, 0, 65535, sites.nodeCount);
  Network.NodeCount = static_cast<uint16_t>(nodes);
  const int32_t lines = reader.readNumber();
  checkRange(lines, 0, 65535, sites.edgeCount);
  Network.EdgeCount = static_cast<uint16_t>(lines);
  reader.skipLine();
  checkStatus(reader.status(), sites.header);
}

void loadNetwork(FileSystem& fileSystem) {
  static NumberReader reader;  // its block buffer stays out of the stack
  openInputAndReadHeader(reader, fileSystem,
                         {Site::LoadOpen, Site::LoadNodeCount, Site::LoadEdgeCount,
                          Site::LoadHeader});

  readEdgeLines(reader);
  reader.close();
  checkStatus(reader.status(), Site::LoadClose);
  completePairs();
}

}  // namespace pexolin
