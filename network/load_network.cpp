#include "network/load_network.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "host/host_errors.h"
#include "host/stop.h"
#include "network/input_file.h"
#include "network/network_state.h"
#include "network/store_edge.h"

namespace pexolin {
namespace {

constexpr HeaderSites kHeaderSites = headerSites(Reading::Load, Site::LoadOpen, Site::LoadNodeCount,
                                                 Site::LoadEdgeCount, Site::LoadHeader);
constexpr EdgeLineSites kEdgeLineSites =
    edgeLineSites(Reading::Load, Site::LoadFrom, Site::LoadTo, Site::LoadSelectedCost,
                  Site::LoadUnselectedCost, Site::LoadEdgeLine);

void markPair(NetworkState& network, int32_t from, int32_t to) {
  check<Site::LoadMarkFrom>(from);
  check<Site::LoadMarkTo>(to);
  network.NamedPairs[from][to] = true;
  network.NamedPairs[to][from] = true;
}

void readEdgeLines(InputFile& input, FirstReading& first, NetworkState& network,
                   uint16_t edgeLines) {
  // The count bounds a signed 16-bit loop, so a count above 32767 is refused
  // before any edge line is read.
  const int32_t lines = edgeLines;
  check<Site::LoadEdgeBound>(lines);
  const auto keep = [&network](int32_t i, int32_t from, int32_t to, int32_t weight) {
    markPair(network, from, to);
    storeEdge(&network.EdgeList[i], from, to, weight);
  };
  // Lines of another form than the common one tend to come in numbers
  // (tabs, two blanks, "$"): after each refusal in a row the runs wait
  // twice as many lines, up to kMaxRunWait, before they are tried again.
  constexpr uint32_t kMaxRunWait = 63;
  uint32_t refusals = 0;
  uint32_t wait = 0;
  for (int32_t i = 1; i <= lines;) {
    // Lines that pass every check, their slot's included, go in a run;
    // the first that might not is read and checked on its own.
    const uint32_t n = wait == 0 && i <= kMaxEdges
                           ? input.readPlainEdgeLines(
                                 static_cast<uint32_t>(i),
                                 static_cast<uint32_t>(std::min<int32_t>(lines, kMaxEdges)), first)
                           : 0;
    if (n != 0) {
      const LoadedLine* const plain = first.linesFrom(static_cast<uint32_t>(i));
      for (uint32_t k = 0; k < n; ++k, ++i) {
        keep(i, plain[k].from, plain[k].to, plain[k].selectedCost - plain[k].unselectedCost);
      }
      refusals = 0;
      continue;
    }
    if (wait != 0) {
      --wait;
    } else {
      refusals = std::min(refusals + 1, 6u);
      wait = std::min((1u << refusals) - 1, kMaxRunWait);
    }
    check<Site::LoadSlot>(i);
    const EdgeLine line = input.readEdgeLine(kEdgeLineSites, static_cast<uint32_t>(i));
    // The checks above hold every value to 16 bits and the nodes to 0..255.
    first.keepLine(static_cast<uint32_t>(i), line.from, line.to, line.selectedCost,
                   line.unselectedCost, input.offset());
    // Node numbers are only checked against the table once the whole line is
    // read: 0 and 101..255 fit the field.
    keep(i, line.from, line.to, line.selectedCost - line.unselectedCost);
    ++i;
  }
}

}  // namespace

void completeRowFitting(NetworkState& network, int32_t i, int32_t last, uint32_t& count) {
  const bool* const named = network.NamedPairs[i];
  int32_t j = i + 1;
  // Every pair may be written in the next slot and kept only when free: no
  // branch on the marks, which follow no pattern. Eight marks none of which
  // is set, the common case, write eight pairs at once.
  Edge* const out = network.EdgeList + 1;
  for (; j + 8 <= last + 1; j += 8) {
    uint64_t marks;
    std::memcpy(&marks, named + j, sizeof marks);
    if (marks == 0) {
      for (int32_t k = 0; k < 8; ++k) storeEdge(out + count + k, i, j + k, 0);
      count += 8;
      continue;
    }
    for (int32_t k = 0; k < 8; ++k) {
      storeEdge(out + count, i, j + k, 0);
      count += named[j + k] ? 0 : 1;
    }
  }
  for (; j <= last; ++j) {
    storeEdge(out + count, i, j, 0);
    count += named[j] ? 0 : 1;
  }
}

void completeRowChecked(NetworkState& network, int32_t i, int32_t last, uint32_t& count) {
  const bool* const named = network.NamedPairs[i];
  for (int32_t j = i + 1; j <= last; ++j) {
    if (named[j]) continue;
    // Only repeated pairs, self-loops and nodes above the count leave too
    // few slots.
    ++count;
    check<Site::CompletionSlot>(static_cast<int32_t>(count));
    storeEdge(&network.EdgeList[count], i, j, 0);
  }
}

namespace {

// Appends a weight-0 edge (i, j) for every j in i+1..last that no line named.
void completeRow(NetworkState& network, int32_t i, int32_t last, uint32_t& count) {
  // Even with none of them named, the row fits: no slot needs a check.
  if (count + static_cast<uint32_t>(last - i) <= kMaxEdges) {
    completeRowFitting(network, i, last, count);
  } else {
    completeRowChecked(network, i, last, count);
  }
}

// Returns how many pairs it appended.
uint16_t completePairs(NetworkState& network) {
  const int32_t nodes = network.NodeCount;
  check<Site::LoadNodeBound>(nodes);
  uint32_t count = network.EdgeCount;
  // The pairs (i, j) with i < j <= 100 all lie in the table, and the first
  // pair beyond it is (1, 101): a node count above 100 completes node 1's
  // pairs up to 100 and stops there, exactly where a check of every pair
  // would stop.
  constexpr int32_t kLastNode = rangeOf(Site::CompletionNode).hi;
  if (nodes > kLastNode) {
    completeRow(network, 1, kLastNode, count);
    raiseStop(kRangeError, Site::CompletionNode);
  }
  for (int32_t i = 1; i <= nodes; ++i) completeRow(network, i, nodes, count);
  // Within 5000 by the check in completeRow.
  const auto pairs = static_cast<uint16_t>(count - network.EdgeCount);
  network.EdgeCount = static_cast<uint16_t>(count);
  return pairs;
}

}  // namespace

Loaded loadNetwork(FileSystem& fileSystem, InputFile& input, FirstReading& first,
                   NetworkState& network, RunObserver* observer) {
  const Header header = input.openAndReadHeader(first.keeping(fileSystem), kHeaderSites, observer);
  first.keepHeader(input.offset());
  network.NodeCount = header.nodeCount;
  readEdgeLines(input, first, network, header.edgeCount);
  input.close(Reading::Load, Site::LoadClose);
  // The edge lines read: as many as the header counts, for it was not
  // refused before the slots ran out.
  network.EdgeCount = header.edgeCount;
  const uint16_t pairs = completePairs(network);
  if (observer != nullptr) {
    for (uint32_t i = 1; i <= header.edgeCount; ++i) {
      observer->onEdgeWeight(i, network.EdgeList[i].weight);
    }
    observer->onCompletion(pairs);
  }
  return Loaded{pairs};
}

}  // namespace pexolin
