// The literal exchange sort against the fast ordering on full edge lists:
// shaped like the heavy inputs of bench/heavy_input.awk, and two where the
// queues of equal weights turn before every append. Each shape comes in many
// lists of their own random draws, taken in turn: on one list alone, the
// processor would learn its branches, and the times would be those of a list
// seen a thousand times rather than of a new file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "network/network_state.h"
#include "solver/order_edges.h"

namespace pexolin {
namespace {

enum class Shape { Descending, Random, Completion, Ties, Sawtooth, Cycle };

// Slots 0..kMaxEdges, slot 0 unused, as the edge table holds them.
std::vector<Edge> heavyList(Shape shape, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int32_t> cost(-32768, 32767);
  std::uniform_int_distribution<int32_t> tie(-2, 2);
  std::vector<Edge> slots(kMaxEdges + 1, Edge{0, 0, 0});
  for (uint32_t k = 1; k <= kMaxEdges; ++k) {
    Edge& e = slots[k];
    e.from = static_cast<uint8_t>(k % 100 + 1);
    e.to = static_cast<uint8_t>(k / 100 + 1);
    switch (shape) {
      case Shape::Descending:
        e.weight = 2500 - static_cast<int32_t>(k);
        break;
      case Shape::Random:
        e.weight = cost(random) - cost(random);
        break;
      case Shape::Completion:
        e.weight = k <= 100 ? cost(random) - cost(random) : 0;
        break;
      case Shape::Ties:
        e.weight = tie(random);
        break;
      // 71 weights falling in turn: a queue of about 70 edges meets, before
      // each append, as many rotations as it has lighter weights.
      case Shape::Sawtooth:
        e.weight = 70 - static_cast<int32_t>(k % 71);
        break;
      // 5 weights rising in turn: runs of one edge into queues of 1000.
      case Shape::Cycle:
        e.weight = static_cast<int32_t>(k % 5) - 2;
        break;
    }
  }
  return slots;
}

template <void (*Order)(Edge*, uint16_t)>
void orderHeavyList(benchmark::State& state) {
  constexpr uint32_t kLists = 64;
  std::vector<std::vector<Edge>> lists;
  for (uint32_t seed = 11; seed < 11 + kLists; ++seed) {
    lists.push_back(heavyList(static_cast<Shape>(state.range(0)), seed));
  }
  std::vector<Edge> slots = lists[0];
  uint32_t next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    slots = lists[next++ % kLists];
    state.ResumeTiming();
    Order(slots.data(), kMaxEdges);
    benchmark::DoNotOptimize(slots.data());
    benchmark::ClobberMemory();
  }
}

void fastOrder(Edge* slots, uint16_t count) {
  static const auto order = std::make_unique<FastOrder>();
  order->order(slots, count);
}

// Range 0..5: descending, random, completion, ties, sawtooth, cycle.
BENCHMARK(orderHeavyList<exchangeSortEdges>)
    ->Name("ExchangeSort")
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(orderHeavyList<fastOrder>)
    ->Name("FastOrder")
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pexolin

BENCHMARK_MAIN();
