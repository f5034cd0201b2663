#include "solver/select_pairs.h"

#include <cstring>

#include "host/run_observer.h"
#include "host/stop.h"
#include "network/network_state.h"

namespace pexolin {
namespace {

template <Site kFrom, Site kTo>
void checkNodes(const Edge& e) {
  check<kFrom>(e.from);
  check<kTo>(e.to);
}

void markSelected(NetworkState& network, const Edge& e) {
  network.PairMarks[e.from][e.to] = true;
  network.PairMarks[e.to][e.from] = true;
}

// The scan ends after the merge that brings the count to `needed`, before
// relabelling for it.
void mergeScan(NetworkState& network, uint16_t needed, RunObserver* observer) {
  const uint16_t nodes = network.NodeCount;
  uint8_t* const labels = network.NodeLabels;
  for (uint32_t i = 1; i <= network.EdgeCount; ++i) {
    const Edge& e = network.EdgeList[i];
    checkNodes<Site::SelectFrom, Site::SelectTo>(e);
    // Nodes above the node count all carry label 0, so they never merge with
    // one another, and a self-loop never merges at all.
    if (labels[e.from] == labels[e.to]) continue;
    markSelected(network, e);
    ++network.UnionCount;
    if (observer != nullptr) observer->onMerge(i, e.from, e.to, e.weight, network.UnionCount);
    if (network.UnionCount == needed) return;
    const uint8_t a = labels[e.from];
    const uint8_t b = labels[e.to];
    // Written as a select, so that the compiler can relabel many at a time.
    for (uint32_t j = 1; j <= nodes; ++j) labels[j] = labels[j] == a ? b : labels[j];
  }
}

}  // namespace

Verdict selectPairs(NetworkState& network, RunObserver* observer) {
  std::memset(network.PairMarks, 0, sizeof network.PairMarks);
  check<Site::SelectSlots>(network.EdgeCount);
  for (uint32_t i = 1; i <= network.NodeCount; ++i) {
    check<Site::SelectLabel>(static_cast<int32_t>(i));
    network.NodeLabels[i] = static_cast<uint8_t>(i);
  }

  // Wraps on purpose: 0 nodes need 65535 merges, which no scan reaches, so
  // the scan never ends early and the verdict is short.
  const auto needed = static_cast<uint16_t>(network.NodeCount - 1u);
  mergeScan(network, needed, observer);
  if (needed > network.UnionCount) return Verdict::Short;

  // The list is in ascending order: the negative edges are the first ones.
  for (uint32_t i = 1; i <= network.EdgeCount && network.EdgeList[i].weight < 0; ++i) {
    const Edge& e = network.EdgeList[i];
    checkNodes<Site::SelectNegativeFrom, Site::SelectNegativeTo>(e);
    markSelected(network, e);
    if (observer != nullptr) observer->onNegativeMark(i, e.from, e.to, e.weight);
  }
  return Verdict::Joined;
}

}  // namespace pexolin
