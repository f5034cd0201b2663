#include "solver/order_edges.h"

#include "frame/runtime_stop.h"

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

void orderEdges() {
  // One check covers every slot the sort touches.
  checkRange(Network.EdgeCount, 0, kMaxEdges, Site::OrderSlots);
  fastOrderEdges(Network.EdgeList, Network.EdgeCount);
}

}  // namespace pexolin
