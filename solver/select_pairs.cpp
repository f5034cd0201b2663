#include "solver/select_pairs.h"

#include <cstring>

#include "frame/run_observer.h"
#include "frame/runtime_stop.h"
#include "network/network_state.h"

namespace pexolin {
namespace {

void checkNodes(const Edge& e, Site fromSite, Site toSite) {
  checkRange(e.from, 1, kMaxNodes, fromSite);
  checkRange(e.to, 1, kMaxNodes, toSite);
}

void markSelected(const Edge& e) {
  Network.PairMarks[e.from][e.to] = true;
  Network.PairMarks[e.to][e.from] = true;
}

// The scan ends after the merge that brings the count to `needed`, before
// relabelling for it.
void mergeScan(uint16_t needed) {
  RunObserver* const observer = runObserver();
  const uint16_t nodes = Network.NodeCount;
  uint8_t* const labels = Network.NodeLabels;
  for (uint32_t i = 1; i <= Network.EdgeCount; ++i) {
    const Edge& e = Network.EdgeList[i];
    checkNodes(e, Site::SelectFrom, Site::SelectTo);
    // Nodes above the node count all carry label 0, so they never merge with
    // one another, and a self-loop never merges at all.
    if (labels[e.from] == labels[e.to]) continue;
    markSelected(e);
    ++Network.UnionCount;
    if (observer != nullptr) observer->onMerge(i, e, Network.UnionCount);
    if (Network.UnionCount == needed) return;
    const uint8_t a = labels[e.from];
    const uint8_t b = labels[e.to];
    // Written as a select, so that the compiler can relabel many at a time.
    for (uint32_t j = 1; j <= nodes; ++j) labels[j] = labels[j] == a ? b : labels[j];
  }
}

}  // namespace

Verdict selectPairs() {
  std::memset(Network.PairMarks, 0, sizeof Network.PairMarks);
  checkRange(Network.EdgeCount, 0, kMaxEdges, Site::SelectSlots);
  for (uint32_t i = 1; i <= Network.NodeCount; ++i) {
    checkRange(static_cast<int32_t>(i), 1, kMaxNodes, Site::SelectLabel);
    Network.NodeLabels[i] = static_cast<uint8_t>(i);
  }

  // Wraps on purpose: 0 nodes need 65535 merges, which no scan reaches, so
  // the scan never ends early and the verdict is short.
  const auto needed = static_cast<uint16_t>(Network.NodeCount - 1u);
  mergeScan(needed);
  if (needed > Network.UnionCount) return Verdict::Short;

  RunObserver* const observer = runObserver();
  // The list is in ascending order: the negative edges are the first ones.
  for (uint32_t i = 1; i <= Network.EdgeCount && Network.EdgeList[i].weight < 0; ++i) {
    const Edge& e = Network.EdgeList[i];
    checkNodes(e, Site::SelectNegativeFrom, Site::SelectNegativeTo);
    markSelected(e);
    if (observer != nullptr) observer->onNegativeMark(i, e);
  }
  return Verdict::Joined;
}

}  // namespace pexolin
