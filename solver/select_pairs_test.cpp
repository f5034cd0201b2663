/*
 * Runs the load, the ordering and the selection on small input texts held in memory, then checks
 * the verdict, the marked pairs and the number of merges. selectFor leaves its results in the
 * network of the shared testState, where markedPairs and the label and edge checks read them, so
 * it must run before them, and its results last only until the next call.
 */
#include "solver/select_pairs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "network/load_network.h"
#include "network/network_state.h"
#include "solver/order_edges.h"
#include "testing/memory_file_system.h"
#include "testing/program_run.h"
#include "testing/stop_trap.h"

namespace pexolin {
namespace {

using Pair = std::pair<int, int>;

// Loads and orders `input`, then selects. Returns the verdict.
Verdict selectFor(const std::string& input) {
  MemoryFileSystem fs;
  fs.files[kInputFileName] = input;
  RunState& state = testState();
  clearForRun(state.network);
  const std::optional<Stopped> stop = catchStop([&] {
    const Loaded loaded = loadNetwork(fs, state.input, state.firstReading, state.network, nullptr);
    // The ordering takes this many of the last slots as weight 0 without looking at them, so the
    // count must come from the same load that filled the list.
    orderEdges(state.network, loaded.completionPairs, state.order);
  });
  EXPECT_EQ(stop, std::nullopt);
  return selectPairs(state.network, nullptr);
}

// Every marked pair with a <= b, checking both orientations agree.
std::vector<Pair> markedPairs() {
  std::vector<Pair> pairs;
  for (int a = 1; a <= kMaxNodes; ++a) {
    // Starting at b = a keeps marked self-loops such as 4-4, and going up to kMaxNodes instead of
    // the node count catches marks on nodes above it.
    for (int b = a; b <= kMaxNodes; ++b) {
      EXPECT_EQ(testState().network.PairMarks[a][b], testState().network.PairMarks[b][a])
          << a << "-" << b;
      if (testState().network.PairMarks[a][b]) pairs.emplace_back(a, b);
    }
  }
  return pairs;
}

TEST(SelectPairs, MarksTheMergesAndEveryNegativeEdge) {
  const struct {
    const char* name;
    std::string input;
    Verdict verdict;
    // Listed by first node, then second, as markedPairs collects them, because the vectors are
    // compared element by element.
    std::vector<Pair> marked;
    // Counts merges, not marks: the repeated pair 4-1 merges twice for one mark, while 2-3 and 4-4
    // with one node are marked as negative edges without any merge.
    uint16_t unions;
  } cases[] = {
      {"no nodes, no lines", "0 0\r\n", Verdict::Short, {}, 0},
      {"no nodes: names are cleared, nothing merges",
       "0 2\r\n1 2 -5 0\r\n3 4 1 1\r\n",
       Verdict::Short,
       {},
       0},
      {"one node, no lines", "1 0\r\n", Verdict::Joined, {}, 0},
      {"one node and a node above it", "1 1\r\n1 2 5 0\r\n", Verdict::Joined, {{1, 2}}, 1},
      {"node 1 first: it takes label 0, nothing merges after",
       "1 3\r\n1 5 1 0\r\n1 6 1 0\r\n7 1 1 0\r\n",
       Verdict::Joined,
       {{1, 5}},
       1},
      {"node 1 second: it keeps its label, each line merges",
       "1 3\r\n5 1 1 0\r\n6 1 1 0\r\n1 7 1 0\r\n",
       Verdict::Joined,
       {{1, 5}, {1, 6}, {1, 7}},
       3},
      {"one node: only negative lines beyond the merges",
       "1 2\r\n2 3 -1 0\r\n4 4 -1 0\r\n",
       Verdict::Joined,
       {{2, 3}, {4, 4}},
       0},
      {"cheapest edges first",
       "3 2\r\n1 2 9 5\r\n2 3 2 5\r\n",
       Verdict::Joined,
       {{1, 3}, {2, 3}},
       2},
      {"a skipped negative edge is still marked",
       "4 4\r\n1 2 -3 0\r\n2 3 -3 0\r\n1 3 -2 0\r\n3 4 -1 0\r\n",
       Verdict::Joined,
       {{1, 2}, {1, 3}, {2, 3}, {3, 4}},
       3},
      {"negative edges after the early end are marked",
       "3 3\r\n1 2 -3 0\r\n2 3 -2 0\r\n1 3 -1 0\r\n",
       Verdict::Joined,
       {{1, 2}, {1, 3}, {2, 3}},
       2},
      {"self-loop only marked when negative",
       "2 2\r\n1 1 -1 0\r\n2 2 3 0\r\n",
       Verdict::Joined,
       {{1, 1}, {1, 2}},
       1},
      {"a repeated pair above the count merges twice",
       "3 2\r\n4 1 0 0\r\n4 1 0 0\r\n",
       Verdict::Joined,
       {{1, 4}},
       2},
      {"two nodes above the count never merge",
       "2 2\r\n3 4 -9 0\r\n5 6 -9 0\r\n",
       Verdict::Joined,
       {{1, 2}, {3, 4}, {5, 6}},
       1},
      {"weight beyond 16 bits stays positive",
       "3 1\r\n1 2 32767 -1\r\n",
       Verdict::Joined,
       {{1, 3}, {2, 3}},
       2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(selectFor(c.input), c.verdict) << c.name;
    EXPECT_EQ(markedPairs(), c.marked) << c.name;
    EXPECT_EQ(testState().network.UnionCount, c.unions) << c.name;
  }
}

// The order "4 1" matters: a merge replaces the label of the from side, so "1 4" would give node 1
// the label 0 and the second line would be skipped.
TEST(SelectPairs, RelabelsAboveTheCountOnlyThroughMerges) {
  // The first (4, 1) merges and relabels the nodes of label 0 among 1..3,
  // which are none; the second merges again and ends the scan. Nodes 1..3
  // keep their labels, nodes above the count keep 0.
  selectFor("3 2\r\n4 1 0 0\r\n4 1 0 0\r\n");
  EXPECT_EQ(testState().network.NodeLabels[1], 1);
  EXPECT_EQ(testState().network.NodeLabels[2], 2);
  EXPECT_EQ(testState().network.NodeLabels[3], 3);
  EXPECT_EQ(testState().network.NodeLabels[4], 0);
}

// The completed pair 1-3 weighs 0, so the slots hold weights -3, 0 and 4. Three nodes need two
// merges, so the scan ends before it reaches 1-2 in slot 3.
TEST(SelectPairs, ThreeNodeExampleOrdersAndStopsAfterTwoMerges) {
  selectFor("3 2\r\n1 2 4 0\r\n2 3 -3 0\r\n");
  EXPECT_EQ(testState().network.EdgeList[1].from, 2);
  EXPECT_EQ(testState().network.EdgeList[1].to, 3);
  EXPECT_EQ(testState().network.EdgeList[2].from, 1);
  EXPECT_EQ(testState().network.EdgeList[2].to, 3);
  EXPECT_EQ(testState().network.EdgeList[3].from, 1);
  EXPECT_EQ(testState().network.EdgeList[3].to, 2);
  EXPECT_EQ(markedPairs(), (std::vector<Pair>{{1, 3}, {2, 3}}));
}

TEST(SelectPairs, HundredNodesJoinInOneGroup) {
  EXPECT_EQ(selectFor("100 0\r\n"), Verdict::Joined);
  EXPECT_EQ(testState().network.UnionCount, 99);
  // Two nodes within the count share a label once merged, so no pair merges twice and 99 merges
  // leave 99 distinct marks.
  EXPECT_EQ(markedPairs().size(), 99u);
}

}  // namespace
}  // namespace pexolin
