/*
 * Pins down where the exchange sort leaves equal weights, on lists worked by hand, and checks that
 * random lists come out sorted with no edge lost. The last test then takes that sort as the
 * reference and compares orderWithZeroTail with it slot by slot. Edges carry their starting slot
 * in the endpoint fields, so a misplaced tie shows even where the weights agree.
 */
#include "solver/order_edges.h"

#include <gtest/gtest.h>

#include <memory>

#include <random>
#include <vector>

namespace pexolin {
namespace {

// The ordering's tables, about 100 KB: on the heap, once.
FastOrder& ordering() {
  static const auto order = std::make_unique<FastOrder>();
  return *order;
}

// Slot k starts with from = k, so the result can name where each edge came
// from.
std::vector<int> sortedOrigins(const std::vector<int32_t>& weights) {
  // Slot 0 stays unused, as the sort works on slots 1..count. An origin has to fit the one byte of
  // from, so lists may hold at most 255 weights.
  std::vector<Edge> slots(weights.size() + 1);
  for (size_t k = 0; k < weights.size(); ++k) {
    slots[k + 1] = Edge{static_cast<uint8_t>(k + 1), 0, weights[k]};
  }
  exchangeSortEdges(slots.data(), static_cast<uint16_t>(weights.size()));
  std::vector<int> origins;
  for (size_t k = 1; k < slots.size(); ++k) origins.push_back(slots[k].from);
  return origins;
}

// In {0, 0, -1} the third edge is exchanged with the first, which lands behind its equal in slot
// 2: 3, 2, 1, where a stable sort would give 3, 1, 2.
TEST(ExchangeSort, TiesEndInTheExchangeOrder) {
  const struct {
    std::vector<int32_t> weights;
    std::vector<int> origins;
  } cases[] = {
      {{}, {}},
      {{7}, {1}},
      {{5, -2, 0, -2}, {2, 4, 3, 1}},
      {{0, 0, -1}, {3, 2, 1}},
      {{1, 1, 1}, {1, 2, 3}},
      {{3, 2, 1}, {3, 2, 1}},
      {{2, 1, 1, 0}, {4, 3, 2, 1}},
      {{1, 0, 1, 0}, {2, 4, 3, 1}},
      {{40000, -40000, 0}, {2, 3, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sortedOrigins(c.weights), c.origins) << ::testing::PrintToString(c.weights);
  }
}

TEST(ExchangeSort, RandomListsEndSortedAndComplete) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::vector<int32_t> weights(random() % 60);
    for (int32_t& w : weights) w = static_cast<int32_t>(random() % 5) - 2;
    const std::vector<int> origins = sortedOrigins(weights);
    std::vector<bool> seen(weights.size() + 1);
    for (size_t k = 0; k < origins.size(); ++k) {
      // There are as many origins as weights, so if none appears twice, none is missing.
      ASSERT_FALSE(seen[origins[k]]);
      seen[origins[k]] = true;
      if (k > 0) {
        ASSERT_LE(weights[origins[k - 1] - 1], weights[origins[k] - 1]);
      }
    }
  }
}

// A zero tail after lists of few weights (long runs, many turns) and of
// distinct ones, against the exchange sort slot by slot.
TEST(OrderWithZeroTail, LeavesWhatTheExchangeSortLeaves) {
  std::mt19937 random(11);
  for (int round = 0; round < 400; ++round) {
    const uint32_t front = random() % 80;
    // Three equal positive weights before 4 zeros turn by 4 % 3 = 1 place, so origins 1, 2, 3 end
    // as 2, 3, 1.
    const uint32_t zeros = round % 10 == 0 ? 0 : random() % 120;
    const int32_t spread = round % 2 == 0 ? 3 : 70000;
    std::vector<Edge> expected(front + zeros + 1);
    for (uint32_t k = 1; k <= front + zeros; ++k) {
      const int32_t w = k <= front ? static_cast<int32_t>(random() % (2 * spread + 1)) - spread : 0;
      expected[k] = Edge{static_cast<uint8_t>(k % 256), static_cast<uint8_t>(k / 256), w};
    }
    std::vector<Edge> actual = expected;
    const auto count = static_cast<uint16_t>(front + zeros);
    exchangeSortEdges(expected.data(), count);
    ordering().orderWithZeroTail(actual.data(), count, static_cast<uint16_t>(zeros));
    for (uint32_t k = 1; k <= count; ++k) {
      ASSERT_EQ(actual[k].from, expected[k].from) << "round " << round << ", slot " << k;
      ASSERT_EQ(actual[k].to, expected[k].to) << "round " << round << ", slot " << k;
      ASSERT_EQ(actual[k].weight, expected[k].weight) << "round " << round << ", slot " << k;
    }
  }
}

}  // namespace
}  // namespace pexolin
