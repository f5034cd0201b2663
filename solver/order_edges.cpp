#include "solver/order_edges.h"

#include <algorithm>

#include "host/stop.h"

namespace pexolin {

void exchangeSortEdges(Edge* slots, uint16_t count) {
  for (uint32_t i = 1; i < count; ++i) {
    for (uint32_t j = i + 1; j <= count; ++j) {
      if (slots[i].weight > slots[j].weight) {
        const Edge held = slots[i];
        slots[i] = slots[j];
        slots[j] = held;
      }
    }
  }
}

void FastOrder::orderWithZeroTail(Edge* slots, uint16_t count, uint16_t zeros) {
  const auto front = static_cast<uint16_t>(count - zeros);
  order(slots, front);
  if (zeros == 0) return;
  // The tail goes in behind the last edge of weight 0 or less.
  const Edge* const positive = std::upper_bound(
      slots + 1, slots + front + 1, 0, [](int32_t w, const Edge& e) { return w < e.weight; });
  const auto first = static_cast<uint32_t>(positive - slots);
  const uint32_t positives = front + 1 - first;
  if (positives == 0) return;  // the tail is in place already
  std::copy(slots + first, slots + front + 1, Positives);
  std::copy(slots + front + 1, slots + count + 1, slots + first);
  // Every run of one positive weight has turned once per edge of the tail.
  Edge* out = slots + first + zeros;
  for (uint32_t k = 0; k < positives;) {
    uint32_t end = k + 1;
    while (end < positives && Positives[end].weight == Positives[k].weight) ++end;
    const uint32_t turn = zeros % (end - k);
    out = std::copy(Positives + k + turn, Positives + end, out);
    out = std::copy(Positives + k, Positives + k + turn, out);
    k = end;
  }
}

void orderEdges(NetworkState& network, uint16_t completionPairs, FastOrder& order) {
  // One check covers every slot the sort touches.
  check<Site::OrderSlots>(network.EdgeCount);
  order.orderWithZeroTail(network.EdgeList, network.EdgeCount, completionPairs);
}

}  // namespace pexolin
