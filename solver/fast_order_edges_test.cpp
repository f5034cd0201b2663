// Differential test: the fast ordering must leave every slot exactly as the
// exchange sort does, ties included, on random lists and on the heavy lists.
#include <gtest/gtest.h>

#include <memory>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "network/network_state.h"
#include "solver/order_edges.h"

namespace pexolin {
namespace {

// The ordering's tables, about 100 KB: on the heap, once.
FastOrder& ordering() {
  static const auto order = std::make_unique<FastOrder>();
  return *order;
}

using Weights = std::vector<int32_t>;

// Slot k gets from = k & 0xFF and to = k >> 8, so every record names the slot
// it started in and a misplaced tie shows.
std::vector<Edge> slotsFor(const Weights& weights) {
  std::vector<Edge> slots(weights.size() + 1, Edge{0, 0, 0});
  for (size_t k = 1; k <= weights.size(); ++k) {
    slots[k] = Edge{static_cast<uint8_t>(k & 0xFF), static_cast<uint8_t>(k >> 8), weights[k - 1]};
  }
  return slots;
}

// Empty when both orderings agree, else where they first part.
std::string firstDifference(const Weights& weights) {
  std::vector<Edge> expected = slotsFor(weights);
  std::vector<Edge> actual = expected;
  const auto count = static_cast<uint16_t>(weights.size());
  exchangeSortEdges(expected.data(), count);
  ordering().order(actual.data(), count);
  for (size_t k = 0; k < expected.size(); ++k) {
    const Edge& e = expected[k];
    const Edge& a = actual[k];
    if (e.from != a.from || e.to != a.to || e.weight != a.weight) {
      return "size " + std::to_string(weights.size()) + ", slot " + std::to_string(k) +
             ": expected origin " + std::to_string(e.from + 256 * e.to) + " weight " +
             std::to_string(e.weight) + ", got origin " + std::to_string(a.from + 256 * a.to) +
             " weight " + std::to_string(a.weight);
    }
  }
  return "";
}

Weights drawn(std::mt19937& random, size_t size, int32_t lo, int32_t hi) {
  std::uniform_int_distribution<int32_t> weight(lo, hi);
  Weights weights(size);
  for (int32_t& w : weights) w = weight(random);
  return weights;
}

// Runs of equal weights in neighbouring slots, as repeated and completed
// pairs give.
Weights runsOf(std::mt19937& random, size_t size, int32_t lo, int32_t hi) {
  std::uniform_int_distribution<int32_t> weight(lo, hi);
  std::uniform_int_distribution<size_t> runLength(1, 40);
  Weights weights;
  while (weights.size() < size) {
    const int32_t w = weight(random);
    for (size_t n = runLength(random); n > 0 && weights.size() < size; --n) {
      weights.push_back(w);
    }
  }
  return weights;
}

// 2000 weights from 21 values, evenly spaced over 0..spread, both ends
// included.
Weights spreadOf(std::mt19937& random, int32_t spread) {
  Weights weights = drawn(random, 2000, 0, 20);
  for (int32_t& w : weights) w = static_cast<int32_t>(int64_t{w} * spread / 20);
  weights[0] = 0;
  weights[1] = spread;
  return weights;
}

TEST(FastOrderEdges, MatchesTheExchangeSortOnRandomLists) {
  const struct {
    const char* name;
    size_t rounds;
    size_t maxSize;
    int32_t lo, hi;
    bool runs;
  } kinds[] = {
      {"two weights", 3000, 40, 0, 1, false},
      {"five weights", 3000, 40, -2, 2, false},
      {"ten weights", 1000, 80, 0, 9, false},
      {"full range", 1000, 80, -65535, 65535, false},
      {"two weights, long", 60, 600, 0, 1, false},
      {"five weights, long", 60, 600, -2, 2, false},
      {"hundred weights, long", 60, 600, -50, 49, false},
      {"full range, long", 60, 600, -65535, 65535, false},
      {"runs of five weights", 300, 300, -2, 2, true},
      {"runs over the full range", 300, 300, -65535, 65535, true},
      {"int32 extremes", 300, 80, INT32_MIN, INT32_MAX, false},
  };
  std::mt19937 random(4);
  for (const auto& kind : kinds) {
    std::uniform_int_distribution<size_t> size(0, kind.maxSize);
    for (size_t round = 0; round < kind.rounds; ++round) {
      const size_t n = size(random);
      const Weights weights =
          kind.runs ? runsOf(random, n, kind.lo, kind.hi) : drawn(random, n, kind.lo, kind.hi);
      const std::string difference = firstDifference(weights);
      ASSERT_EQ(difference, "") << kind.name << ", round " << round;
    }
  }
}

// The full table, shaped as the heavy inputs shape it.
TEST(FastOrderEdges, MatchesTheExchangeSortOnFullLists) {
  std::mt19937 random(5);
  const struct {
    const char* name;
    std::function<Weights()> make;
  } lists[] = {
      {"descending, all distinct",
       [] {
         Weights w(kMaxEdges);
         for (size_t k = 0; k < w.size(); ++k) w[k] = 2499 - static_cast<int32_t>(k);
         return w;
       }},
      {"ascending, all distinct",
       [] {
         Weights w(kMaxEdges);
         for (size_t k = 0; k < w.size(); ++k) w[k] = static_cast<int32_t>(k) - 2500;
         return w;
       }},
      {"full range", [&] { return drawn(random, kMaxEdges, -65535, 65535); }},
      {"100 lines, then 4900 completion pairs",
       [&] {
         Weights w = drawn(random, 100, -65535, 65535);
         w.resize(kMaxEdges, 0);
         return w;
       }},
      {"ties everywhere", [&] { return drawn(random, kMaxEdges, -2, 2); }},
      {"two weights", [&] { return drawn(random, kMaxEdges, 0, 1); }},
      {"runs of a hundred weights", [&] { return runsOf(random, kMaxEdges, -50, 49); }},
      // Either side of the spreads where sorting the runs takes one more digit.
      {"spread 8191", [&] { return spreadOf(random, 8191); }},
      {"spread 8192", [&] { return spreadOf(random, 8192); }},
      {"spread 2^26 - 1", [&] { return spreadOf(random, (1 << 26) - 1); }},
      {"spread 2^26", [&] { return spreadOf(random, 1 << 26); }},
  };
  for (const auto& list : lists) {
    EXPECT_EQ(firstDifference(list.make()), "") << list.name;
  }
}

}  // namespace
}  // namespace pexolin
