// The literal exchange sort against the fast ordering on full edge lists:
// shaped like the heavy inputs of bench/heavy_input.awk, and two where the
// queues of equal weights turn before every append.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "network/network_state.h"
#include "solver/order_edges.h"

namespace pexolin {
namespace {

enum class Shape { Descending, Random, Completion, Ties, Sawtooth, Cycle };

// Slots 0..kMaxEdges, slot 0 unused, as the edge table holds them.
std::vector<Edge> heavyList(Shape shape) {
  std::mt19937 random(11);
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
  const std::vector<Edge> list = heavyList(static_cast<Shape>(state.range(0)));
  std::vector<Edge> slots = list;
  for (auto _ : state) {
    state.PauseTiming();
    slots = list;
    state.ResumeTiming();
    Order(slots.data(), kMaxEdges);
    benchmark::DoNotOptimize(slots.data());
    benchmark::ClobberMemory();
  }
}

// Range 0..5: descending, random, completion, ties, sawtooth, cycle.
BENCHMARK(orderHeavyList<exchangeSortEdges>)
    ->Name("ExchangeSort")
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(orderHeavyList<fastOrderEdges>)
    ->Name("FastOrder")
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pexolin

BENCHMARK_MAIN();
