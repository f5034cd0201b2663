/*
 * Feeds input texts through an in-memory file system to loadNetwork and checks either the stop it
 * ends in, by number and site, or the network it leaves. Text goes through loadText and load into
 * the one shared testState(), with the completion count in Last, and both are overwritten by the
 * next load, so a result must be checked or copied before then. One group of cases runs the whole
 * engine instead, to see the printed message, the exit status and the handles left open. The final
 * test bypasses the input and compares the two completion routines directly on random marks.
 */
#include "network/load_network.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "frame/engine.h"
#include "host/stop.h"
#include "network/network_state.h"
#include "testing/memory_file_system.h"
#include "testing/network_text.h"
#include "testing/program_run.h"
#include "testing/stop_trap.h"

namespace pexolin {
namespace {

using Op = MemoryFileSystem::Operation;

// What the last load handed on, when it ended normally.
Loaded Last{};

// Returns the stop, or nullopt after a normal end. The network is cleared first because
// loadNetwork requires a zeroed one, and Last is reset so that a load that stops leaves 0 there
// and not the count of the load before.
std::optional<Stopped> load(MemoryFileSystem& fs) {
  RunState& state = testState();
  clearForRun(state.network);
  Last = Loaded{};
  const std::optional<Stopped> stop = catchStop(
      [&] { Last = loadNetwork(fs, state.input, state.firstReading, state.network, nullptr); });
  // The input object is shared by all loads and must not be open when the next one opens it; a
  // stop in the middle of the reading would leave it so.
  if (stop) state.input.abandon();
  return stop;
}

std::optional<Stopped> loadText(const std::string& input) {
  MemoryFileSystem fs;
  fs.files[kInputFileName] = input;
  return load(fs);
}

// Number and site are compared together, so a case fails even when the right number comes from the
// wrong check.
struct StopCase {
  const char* name;
  std::string input;
  Stopped stop;
};

// The table has 5000 slots. Node count 101 first completes node 1 with 99 pairs: after 4901 lines
// that makes exactly 5000, after 4902 one too many. A hundred nodes have 4950 pairs, so 51
// self-loops need 5001 slots; 60 copies of one pair need 60 + 4949 = 5009. The 4851 pairs of 99
// nodes after 150 lines naming node 100 need 5001. In "x 65536" the failed first read keeps the
// second from reading, so 65536 never meets its range check.
const StopCase kStopCases[] = {
    // The header.
    {"bad node count token", "1x 0\r\n", {106, Site::LoadHeader}},
    {"bad edge count token", "1 x\r\n", {106, Site::LoadHeader}},
    {"negative node count", "-1 0\r\n", {201, Site::LoadNodeCount}},
    {"node count beyond 16 bits", "65536 0\r\n", {201, Site::LoadNodeCount}},
    {"edge count beyond 16 bits", "0 65536\r\n", {201, Site::LoadEdgeCount}},
    {"range check before status", "65536 x\r\n", {201, Site::LoadNodeCount}},
    {"a bad token yields 0, which passes", "x 65536\r\n", {106, Site::LoadHeader}},
    {"edge count above 32767", "2 32768\r\n1 2 0 0\r\n", {201, Site::LoadEdgeBound}},
    {"edge count 65535", "2 65535\r\n", {201, Site::LoadEdgeBound}},

    // Edge line values, checked as soon as they are read.
    {"first node 300", "2 1\r\n300 x 0 0\r\n", {201, Site::LoadFrom}},
    {"second node 256", "2 1\r\n1 256 0 0\r\n", {201, Site::LoadTo}},
    {"selected cost 32768", "2 1\r\n1 2 32768 0\r\n", {201, Site::LoadSelectedCost}},
    {"unselected cost -32769", "2 1\r\n1 2 0 -32769\r\n", {201, Site::LoadUnselectedCost}},
    {"bad cost token", "2 1\r\n1 2 x 300\r\n", {106, Site::LoadEdgeLine}},

    // Lines of other layouts meet the same checks.
    {"first node 300, tabs between", "2 1\r\n300\t1\t0\t0\r\n", {201, Site::LoadFrom}},
    {"unselected cost -32769 behind two blanks",
     "2 1\r\n1  2 0 -32769\r\n",
     {201, Site::LoadUnselectedCost}},
    {"first node 0, words behind", "2 1\r\n0 1 0 0 note\r\n", {201, Site::LoadMarkFrom}},
    {"second node 101, tabs between", "2 1\r\n1\t101\t0\t0\r\n", {201, Site::LoadMarkTo}},

    // Node numbers meet the table only after the whole line is read.
    {"first node 0", "2 1\r\n0 1 0 0\r\n", {201, Site::LoadMarkFrom}},
    {"first node 0, line read first", "2 1\r\n0 1 0 x\r\n", {106, Site::LoadEdgeLine}},
    {"first node 150", "2 1\r\n150 1 0 0\r\n", {201, Site::LoadMarkFrom}},
    {"second node 0", "2 1\r\n1 0 0 0\r\n", {201, Site::LoadMarkTo}},
    {"second node 101", "2 1\r\n1 101 0 0\r\n", {201, Site::LoadMarkTo}},
    {"a missing edge line reads as 0 0", "3 2\r\n1 2 0 0\r\n", {201, Site::LoadMarkFrom}},
    {"LF line ends read as one line", "2 1\n1 2 3 4\n", {201, Site::LoadMarkFrom}},

    // The completion.
    {"node count 101", "101 0\r\n", {201, Site::CompletionNode}},
    {"node count 32767", "32767 0\r\n", {201, Site::CompletionNode}},
    // Node 1's pairs come first: they fill the table exactly, then node 101.
    {"node count 101, table just full",
     "101 4901\r\n" + repeatedLine("7 7 0 0", 4901),
     {201, Site::CompletionNode}},
    {"node count 101, table full first",
     "101 4902\r\n" + repeatedLine("7 7 0 0", 4902),
     {201, Site::CompletionSlot}},
    {"node count 32768", "32768 0\r\n", {201, Site::LoadNodeBound}},
    {"one self-loop too many",
     "100 51\r\n" + repeatedLine("7 7 0 0", 51),
     {201, Site::CompletionSlot}},
    {"repeated pairs crowd the table",
     "100 60\r\n" + repeatedLine("1 2 0 0", 60),
     {201, Site::CompletionSlot}},
    {"edges of nodes above the count",
     "99 150\r\n" + repeatedLine("100 1 0 0", 150),
     {201, Site::CompletionSlot}},
};

// The cases run one after another on the same state, so each also depends on the stop before it
// having been cleaned up in load.
TEST(LoadNetwork, BadInputStopsAtItsCheck) {
  for (const StopCase& c : kStopCases) {
    EXPECT_EQ(loadText(c.input), std::optional<Stopped>(c.stop)) << c.name;
  }
}

// The file system holds no file at all, so the open itself fails, before any number is read.
TEST(LoadNetwork, MissingFileStopsWith2) {
  MemoryFileSystem fs;
  EXPECT_EQ(load(fs), (Stopped{2, Site::LoadOpen}));
}

TEST(LoadNetwork, TooManyLinesStopOnceTheTableIsFull) {
  // Line 5001 is never read: its bad token would show as 106.
  MemoryFileSystem fs;
  fs.files[kInputFileName] = "100 5001\r\n" + repeatedLine("1 2 0 0", 5000) + "x\r\n";
  EXPECT_EQ(load(fs), (Stopped{201, Site::LoadSlot}));
  // Shows that the last slot was filled before the stop, so the slot check did not fire a line
  // early.
  EXPECT_EQ(testState().network.EdgeList[5000].from, 1);
}

// The edge count bounds a signed 16-bit loop: up to 32767 the lines are read
// until the table runs out, above it not one is read. A bad token in a line
// shows whether that line was read.
TEST(LoadNetwork, EdgeCountUpTo32767ReadsLinesUntilTheTableIsFull) {
  const std::string full = repeatedLine("1 2 0 0", 5000);
  const struct {
    const char* name;
    std::string input;
    // The offset tells which check stopped: 0006 is the slot check, 000B the status check behind
    // an edge line, 000C the table check of a first node, here the 0 of a missing line, and 0005
    // the bound on the count.
    const char* message;
  } cases[] = {
      {"5001 lines", "2 5001\r\n" + full + "x\r\n", "Runtime error 201 at 0001:0006."},
      {"32766 lines", "2 32766\r\n" + full + "x\r\n", "Runtime error 201 at 0001:0006."},
      {"32767 lines", "2 32767\r\n" + full + "x\r\n", "Runtime error 201 at 0001:0006."},
      {"32767 lines, the last that fits bad",
       "2 32767\r\n" + repeatedLine("1 2 0 0", 4999) + "x\r\n", "Runtime error 106 at 0001:000B."},
      {"32767 lines, the first missing", "2 32767\r\n", "Runtime error 201 at 0001:000C."},
      {"32768 lines", "2 32768\r\nx\r\n", "Runtime error 201 at 0001:0005."},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    fs.files[kInputFileName] = c.input;
    const RunOutcome outcome = runEngine(fs);
    // The stop is looked at only if there was one, so a run that ends normally has to leave the
    // test here.
    ASSERT_TRUE(outcome.stopped) << c.name;
    char line[kStopMessageLength];
    // The call fills the buffer and returns the length. Both arguments are evaluated before the
    // string is built, so it copies the finished text and needs no terminating zero.
    EXPECT_EQ(std::string(line, formatStopLine(outcome.stop, line)), c.message) << c.name;
    EXPECT_EQ(outcome.exitStatus(), outcome.stop.number) << c.name;
    EXPECT_EQ(fs.openHandles(), 0u) << c.name;
  }
}

// The pair (7, 7) is none of the 4950 that the completion adds, so 50 + 4950 fills the table to
// its last slot without a stop.
TEST(LoadNetwork, FullTableOfSelfLoopsAndPairsFits) {
  EXPECT_EQ(loadText("100 50\r\n" + repeatedLine("7 7 0 0", 50)), std::nullopt);
  EXPECT_EQ(testState().network.EdgeCount, 5000);
}

TEST(LoadNetwork, CompletionStopComesAfterTheClose) {
  MemoryFileSystem fs;
  fs.files[kInputFileName] = "32768 0\r\n";
  EXPECT_EQ(load(fs), (Stopped{201, Site::LoadNodeBound}));
  // The node bound is checked in the completion, after loadNetwork has closed the input. A count
  // of 1 also shows that the abandon in load does not close it a second time.
  EXPECT_EQ(fs.calls(Op::Close), 1u);
  EXPECT_EQ(fs.openHandles(), 0u);
}

// The first call of the given operation fails with the given errno. A failed read shows only at
// the header's status check, because the numbers then read as 0 and pass their ranges.
TEST(LoadNetwork, FileFailuresStopWithTheirNumbers) {
  struct {
    Op operation;
    int error;
    Stopped stop;
  } const cases[] = {
      {Op::OpenForReading, EACCES, {5, Site::LoadOpen}},
      {Op::OpenForReading, EMFILE, {24, Site::LoadOpen}},
      {Op::Read, EIO, {162, Site::LoadHeader}},
      {Op::Close, EIO, {162, Site::LoadClose}},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    fs.files[kInputFileName] = "2 0\r\n";
    fs.failCall(c.operation, 1, c.error);
    EXPECT_EQ(load(fs), c.stop) << c.stop;
  }
}

TEST(LoadNetwork, HundredNodesWithoutLinesCompleteEveryPair) {
  ASSERT_EQ(loadText("100 0\r\n"), std::nullopt);
  ASSERT_EQ(testState().network.EdgeCount, 4950);
  // Raised before each use, since slot 0 is not part of the list. The loops follow the
  // completion's order: slots 1 to 99 hold node 1's pairs, and slot 100 holds (2, 3).
  int slot = 0;
  for (int i = 1; i <= 100; ++i) {
    for (int j = i + 1; j <= 100; ++j) {
      const Edge& e = testState().network.EdgeList[++slot];
      ASSERT_EQ(e.from, i);
      ASSERT_EQ(e.to, j);
      ASSERT_EQ(e.weight, 0);
    }
  }
}

// The line keeps its direction 3 to 1 and its weight 5 - 2 = 3 in slot 1, while the mark set both
// ways keeps (1, 3) out of the completion. That leaves (1, 2) and (2, 3) for slots 2 and 3.
TEST(LoadNetwork, NamedPairIsNotCompletedInEitherOrientation) {
  ASSERT_EQ(loadText("3 1 header rest\r\n3 1 5 2 line rest\r\n"), std::nullopt);
  EXPECT_EQ(testState().network.NodeCount, 3);
  ASSERT_EQ(testState().network.EdgeCount, 3);
  EXPECT_EQ(testState().network.EdgeList[1].from, 3);
  EXPECT_EQ(testState().network.EdgeList[1].to, 1);
  EXPECT_EQ(testState().network.EdgeList[1].weight, 3);
  EXPECT_EQ(testState().network.EdgeList[2].from, 1);
  EXPECT_EQ(testState().network.EdgeList[2].to, 2);
  EXPECT_EQ(testState().network.EdgeList[3].from, 2);
  EXPECT_EQ(testState().network.EdgeList[3].to, 3);
  EXPECT_TRUE(testState().network.NamedPairs[1][3]);
  EXPECT_TRUE(testState().network.NamedPairs[3][1]);
  // Completed pairs are not marked: NamedPairs tells only what the lines named.
  EXPECT_FALSE(testState().network.NamedPairs[1][2]);
}

// In each case edgeCount is the lines read plus the pairs completed: five nodes have 10 pairs, and
// a self-loop removes none, so 1 + 10 = 11; three nodes with one pair named twice give 2 + 2 = 4.
TEST(LoadNetwork, CountsOfStoredAndCompletedEdges) {
  struct {
    const char* name;
    std::string input;
    uint16_t edgeCount;
    uint16_t completed;
  } const cases[] = {
      {"no nodes", "0 0\r\n", 0, 0},
      {"one node", "1 0\r\n", 0, 0},
      {"one node, lines kept", "1 2\r\n1 1 0 0\r\n1 5 0 0\r\n", 2, 0},
      {"self-loop takes a slot, saves none", "5 1\r\n4 4 1 0\r\n", 11, 10},
      {"repeated pair stored twice", "3 2\r\n1 2 1 0\r\n2 1 0 0\r\n", 4, 2},
      {"node above the count", "2 1\r\n1 50 0 0\r\n", 2, 1},
      {"numbers spread over lines", "2\r\n1\r\n1\r\n2\r\n7\r\n3\r\n", 1, 0},
      {"end-of-file mark ends the input", "2 0\r\n\x1a garbage", 1, 1},
      {"nothing after the last line is read", "2 1\r\n1 2 0 0\r\nx y z\r\n", 1, 0},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(loadText(c.input), std::nullopt) << c.name;
    EXPECT_EQ(testState().network.EdgeCount, c.edgeCount) << c.name;
    EXPECT_EQ(Last.completionPairs, c.completed) << c.name;
  }
}

// Two 16-bit costs can differ by up to 65535 either way, so the weight must not be cut to 16 bits:
// 32767 - (-1) is 32768, and -32768 - 32767 is -65535.
TEST(LoadNetwork, WeightIsTheTrueDifferenceOfTheCosts) {
  const struct {
    const char* line;
    int32_t weight;
  } cases[] = {
      {"1 2 9 5", 4},
      {"1 2 -3 0", -3},
      {"1 2 32767 -1", 32768},
      {"1 2 -32768 32767", -65535},
      {"1 2 $7FFF -$8000", 65535},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(loadText(std::string("2 1\r\n") + c.line + "\r\n"), std::nullopt) << c.line;
    EXPECT_EQ(testState().network.EdgeList[1].weight, c.weight) << c.line;
  }
}

// The network of 12 nodes' lines, each written by `layout` (from the line's
// index and its four numbers' text).
template <typename Layout>
std::string twelveNodes(Layout&& layout) {
  std::string text = "12 80\r\n";
  for (int i = 0; i < 80; ++i) {
    const int a = 1 + i % 12;
    const int b = 1 + (i * 7 + i / 12) % 12;  // self-loops and repeats among them
    // The remainders keep the costs within -3000..3000 and -2500..2502, so no layout can stop at a
    // range check.
    const std::string numbers[4] = {std::to_string(a), std::to_string(b),
                                    std::to_string(i * 397 % 6001 - 3000),
                                    std::to_string(i * 211 % 5003 - 2500)};
    text += layout(i, numbers) + "\r\n";
  }
  return text;
}

TEST(LoadNetwork, EveryLayoutOfTheLinesLoadsTheSameNetwork) {
  using Numbers = const std::string(&)[4];
  const auto joined = [](Numbers n, const std::string& blank) {
    return n[0] + blank + n[1] + blank + n[2] + blank + n[3];
  };
  const std::string plain = twelveNodes([&](int, Numbers n) { return joined(n, " "); });
  ASSERT_EQ(loadText(plain), std::nullopt);
  // A copy, because every load below clears and refills the shared network.
  const NetworkState expected = testState().network;
  const struct {
    const char* name;
    std::string input;
  } cases[] = {
      {"tabs", twelveNodes([&](int, Numbers n) { return joined(n, "\t"); })},
      {"blanks before and between",
       twelveNodes([&](int, Numbers n) { return "  " + joined(n, " \t "); })},
      {"words behind", twelveNodes([&](int, Numbers n) { return joined(n, " ") + " note 5 $"; })},
      {"a lone LF inside",
       twelveNodes([&](int, Numbers n) { return n[0] + " " + n[1] + "\n" + n[2] + " " + n[3]; })},
      // Runs of one layout and another, short and long, and lines that only
      // the number-by-number reading takes.
      {"mixed", twelveNodes([&](int i, Numbers n) {
         if (i % 7 == 3) return "+" + joined(n, " ");
         // Besides single tabbed lines, indexes 41 to 59 hold no plain line at all, so repeated
         // refusals lengthen the loader's wait before it returns to reading runs.
         if (i % 5 == 1 || (i > 40 && i < 60)) return joined(n, "\t");
         if (i % 11 == 0) {  // a token of more than eight bytes
           // The zeros must go behind the sign to leave the value as it is. Index 0 has the
           // numbers 1 1 -3000 -2500: the substr keeps the first three and their blanks, and
           // -0000000002500 follows.
           const bool minus = n[3][0] == '-';
           return joined(n, " ").substr(0, n[0].size() + n[1].size() + n[2].size() + 3) +
                  (minus ? "-000000000" : "000000000") + n[3].substr(minus ? 1 : 0);
         }
         return joined(n, " ");
       })},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(loadText(c.input), std::nullopt) << c.name;
    const NetworkState& got = testState().network;
    EXPECT_EQ(got.EdgeCount, expected.EdgeCount) << c.name;
    // Only slots up to EdgeCount are compared; the unchecked completion may leave a spare pair in
    // the slot behind them.
    for (uint32_t i = 1; i <= expected.EdgeCount; ++i) {
      EXPECT_EQ(got.EdgeList[i].from, expected.EdgeList[i].from) << c.name << ", slot " << i;
      EXPECT_EQ(got.EdgeList[i].to, expected.EdgeList[i].to) << c.name << ", slot " << i;
      EXPECT_EQ(got.EdgeList[i].weight, expected.EdgeList[i].weight) << c.name << ", slot " << i;
    }
    EXPECT_EQ(std::memcmp(got.NamedPairs, expected.NamedPairs, sizeof got.NamedPairs), 0) << c.name;
  }
}

// The completion looks only at second nodes above the first, so this mark holds back no pair.
TEST(LoadNetwork, SelfLoopMarksItsOwnPair) {
  ASSERT_EQ(loadText("5 1\r\n4 4 1 0\r\n"), std::nullopt);
  EXPECT_TRUE(testState().network.NamedPairs[4][4]);
  EXPECT_FALSE(testState().network.NamedPairs[4][1]);
}

// The completion's two ways side by side: on any marks and wherever a row
// fits, the unchecked way keeps the same pairs in the same slots as the
// checked one.
TEST(LoadNetwork, TheCompletionsTwoWaysKeepTheSamePairs) {
  // The fixed seed gives the same rounds in every run, so a failure can be repeated.
  std::mt19937 random(29);
  const auto checked = std::make_unique<NetworkState>();
  const auto fitting = std::make_unique<NetworkState>();
  for (int round = 0; round < 2000; ++round) {
    clearForRun(*checked);
    const int32_t last = 1 + static_cast<int32_t>(random() % kMaxNodes);
    // The first node may equal last, which makes an empty row: both ways must then leave the count
    // alone.
    const int32_t i = 1 + static_cast<int32_t>(random() % static_cast<uint32_t>(last));
    // Marks none, few, half or nearly all of the row; the row ends at the
    // edge of the table now and then.
    const uint32_t density = random() % 4;
    for (int32_t j = i + 1; j <= last; ++j) {
      // Densities 0 to 3 mark a pair with a chance of 0, 2, 4 and 7 in eight.
      checked->NamedPairs[i][j] = random() % 8 < density * 2 + (density == 3 ? 1 : 0);
    }
    // The highest count from which the row fits even with nothing marked, 4901 for row 1 to 100.
    // It meets the unchecked way's requirement and keeps the checked way from stopping, which
    // nothing here would catch. Every fifth round starts right at it.
    const uint32_t room = kMaxEdges - static_cast<uint32_t>(last - i);
    const uint32_t start = round % 5 == 0 ? room : random() % (room + 1);
    std::memcpy(fitting.get(), checked.get(), sizeof(NetworkState));
    uint32_t checkedCount = start, fittingCount = start;
    completeRowChecked(*checked, i, last, checkedCount);
    completeRowFitting(*fitting, i, last, fittingCount);
    // Asserted first, because the comparison below takes its length from the checked count alone.
    ASSERT_EQ(fittingCount, checkedCount) << "row " << i << " to " << last;
    // Compares just the slots both ways kept. From start 10, with row 1 to 4 and only (1, 4)
    // marked, both keep slots 11 and 12, but the unchecked way also writes (1, 4) into slot 13
    // without counting it.
    ASSERT_EQ(std::memcmp(checked->EdgeList + start + 1, fitting->EdgeList + start + 1,
                          (checkedCount - start) * sizeof(Edge)),
              0)
        << "row " << i << " to " << last << " from slot " << start;
  }
}

}  // namespace
}  // namespace pexolin
