// On small random networks the answer must be the least total over every
// selection of pairs that connects all nodes, found here by trying them all.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "testing/program_run.h"

namespace pexolin {
namespace {

// Random edge lines are kept as numbers, so the same list feeds both sides of the comparison: an
// exhaustive search computes the least total from it, and its text form goes to answerFor. The
// search numbers the node pairs and walks every bit mask over them, skipping masks that leave the
// nodes apart. The test then compares the two results as text, CR LF included.
struct Line {
  int from, to, selectedCost, unselectedCost;
};

bool connects(int nodes, const std::vector<std::pair<int, int>>& pairs, uint32_t chosen) {
  std::vector<int> group(nodes + 1);
  for (int v = 1; v <= nodes; ++v) group[v] = v;
  auto find = [&](int v) {
    while (group[v] != v) v = group[v];
    return v;
  };
  // Each merge of two different groups lowers the count by one, and a pair closing a cycle changes
  // nothing. With 3 nodes, mask 5 takes pairs 1-2 and 2-3: 3 groups, then 2, then 1.
  int groups = nodes;
  for (size_t k = 0; k < pairs.size(); ++k) {
    if ((chosen >> k & 1) == 0) continue;
    const int a = find(pairs[k].first), b = find(pairs[k].second);
    if (a != b) {
      group[a] = b;
      --groups;
    }
  }
  return groups == 1;
}

// Tries every subset of all pairs of the nodes; a named pair costs its line's
// selected or unselected cost, an unnamed one nothing.
int64_t leastConnectingCost(int nodes, const std::vector<Line>& lines) {
  std::vector<std::pair<int, int>> pairs;
  for (int a = 1; a <= nodes; ++a)
    for (int b = a + 1; b <= nodes; ++b) pairs.emplace_back(a, b);
  int64_t best = std::numeric_limits<int64_t>::max();
  // The shift needs fewer than 32 pairs, so at most 8 nodes (28 pairs). The test's 6 nodes give 15
  // pairs, 32768 masks.
  for (uint32_t chosen = 0; chosen < (1u << pairs.size()); ++chosen) {
    if (!connects(nodes, pairs, chosen)) continue;
    int64_t cost = 0;
    for (const Line& line : lines) {
      bool selected = false;
      for (size_t k = 0; k < pairs.size(); ++k) {
        const auto [a, b] = pairs[k];
        if ((chosen >> k & 1) &&
            ((line.from == a && line.to == b) || (line.from == b && line.to == a)))
          selected = true;
      }
      // Unselected lines are charged too, so leaving a pair out can cost more than taking it.
      cost += selected ? line.selectedCost : line.unselectedCost;
    }
    if (cost < best) best = cost;
  }
  return best;
}

TEST(BruteForce, AnswerIsTheLeastConnectingCost) {
  std::mt19937 random(2026);
  const int costRanges[] = {3, 20, 32768};
  for (int round = 0; round < 300; ++round) {
    const int nodes = 2 + static_cast<int>(random() % 5);
    const int range = costRanges[round % 3];
    // The widest range is lopsided to cover exactly the signed 16-bit values.
    std::uniform_int_distribution<int> cost(range == 32768 ? -32768 : -range,
                                            range == 32768 ? 32767 : range);
    std::vector<Line> lines;
    for (int a = 1; a <= nodes; ++a) {
      for (int b = a + 1; b <= nodes; ++b) {
        if (random() % 3 == 0) continue;  // left unnamed: free
        const bool flip = random() % 2 == 0;
        // Either orientation may appear, but each pair gets at most one line.
        lines.push_back(Line{flip ? b : a, flip ? a : b, cost(random), cost(random)});
      }
    }
    std::shuffle(lines.begin(), lines.end(), random);
    std::string input = std::to_string(nodes) + " " + std::to_string(lines.size()) + "\r\n";
    for (const Line& l : lines) {
      input += std::to_string(l.from) + " " + std::to_string(l.to) + " " +
               std::to_string(l.selectedCost) + " " + std::to_string(l.unselectedCost) + "\r\n";
    }
    const std::string expected = std::to_string(leastConnectingCost(nodes, lines)) + "\r\n";
    ASSERT_EQ(answerFor(input), expected) << input;
  }
}

}  // namespace
}  // namespace pexolin
