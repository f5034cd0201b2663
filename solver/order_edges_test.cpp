#include "solver/order_edges.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace pexolin {
namespace {

// Slot k starts with from = k, so the result can name where each edge came
// from.
std::vector<int> sortedOrigins(const std::vector<int32_t>& weights) {
  std::vector<Edge> slots(weights.size() + 1);
  for (size_t k = 0; k < weights.size(); ++k) {
    slots[k + 1] = Edge{static_cast<uint8_t>(k + 1), 0, weights[k]};
  }
  exchangeSortEdges(slots.data(), static_cast<uint16_t>(weights.size()));
  std::vector<int> origins;
  for (size_t k = 1; k < slots.size(); ++k) origins.push_back(slots[k].from);
  return origins;
}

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
    EXPECT_EQ(sortedOrigins(c.weights), c.origins)
        << ::testing::PrintToString(c.weights);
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
      ASSERT_FALSE(seen[origins[k]]);
      seen[origins[k]] = true;
      if (k > 0) {
        ASSERT_LE(weights[origins[k - 1] - 1], weights[origins[k] - 1]);
      }
    }
  }
}

}  // namespace
}  // namespace pexolin
