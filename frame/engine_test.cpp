#include "frame/engine.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "frame/runtime_stop.h"
#include "host/path_file_system.h"
#include "network/load_network.h"
#include "network/network_state.h"
#include "solver/charge_and_write.h"
#include "solver/order_edges.h"
#include "solver/select_pairs.h"
#include "testing/fixtures.h"
#include "testing/memory_file_system.h"
#include "testing/stop_trap.h"

namespace pexolin {
namespace {

using Op = MemoryFileSystem::Operation;

std::string resultOf(const RunOutcome& outcome) {
  return std::string(outcome.result, outcome.resultLength);
}

// Every kind of place a run can stop: a value, a bad token and a failed read
// in either reading, a node checked after its line, the completion, the
// input's close, and the result file. After each, a normal run in the same
// process must give its own answer, with every handle closed.
TEST(Engine, AStopLeavesNothingBehindForTheNextRun) {
  const struct {
    const char* name;
    std::string input;
    Op failing;
    uint32_t nth;  // 0: no injected failure
    int error;
    Stopped stop;
  } cases[] = {
      {"node count beyond 16 bits", "70000 0\r\n", Op::Read, 0, 0, {201, Site::LoadNodeCount}},
      {"bad token in an edge line",
       "3 2\r\n1 2 x 5\r\n2 3 2 5\r\n",
       Op::Read,
       0,
       0,
       {106, Site::LoadEdgeLine}},
      {"first node 300", "3 1\r\n300 1 0 0\r\n", Op::Read, 0, 0, {201, Site::LoadFrom}},
      {"first node 0, after the line",
       "3 1\r\n0 1 0 0\r\n",
       Op::Read,
       0,
       0,
       {201, Site::LoadMarkFrom}},
      {"too many nodes", "101 0\r\n", Op::Read, 0, 0, {201, Site::CompletionNode}},
      {"open fails", kThreeNodes, Op::OpenForReading, 1, ENOENT, {2, Site::LoadOpen}},
      {"first read fails", kThreeNodes, Op::Read, 1, EIO, {162, Site::LoadHeader}},
      {"close fails", kThreeNodes, Op::Close, 1, EIO, {162, Site::LoadClose}},
      {"second open fails", kThreeNodes, Op::OpenForReading, 2, EACCES, {5, Site::ChargeOpen}},
      {"read fails in the second reading",
       kThreeNodes,
       Op::Read,
       9,
       EIO,
       {162, Site::ChargeEdgeLine}},
      {"create fails", kThreeNodes, Op::Create, 1, EACCES, {5, Site::ResultCreate}},
      {"write fails", kThreeNodes, Op::Write, 1, ENOSPC, {101, Site::ResultClose}},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    fs.files[kInputFileName] = c.input;
    // Reads in small pieces, so that a stop can find the input half read.
    fs.readChunk = 4;
    if (c.nth != 0) fs.failCall(c.failing, c.nth, c.error);
    const RunOutcome stopped = runEngine(fs);
    EXPECT_TRUE(stopped.stopped) << c.name;
    EXPECT_EQ(stopped.stop, c.stop) << c.name;
    EXPECT_EQ(stopped.exitStatus(), c.stop.number) << c.name;
    EXPECT_EQ(fs.openHandles(), 0u) << c.name;

    MemoryFileSystem next;
    next.files[kInputFileName] = kThreeNodes;
    const RunOutcome normal = runEngine(next);
    EXPECT_FALSE(normal.stopped) << c.name;
    EXPECT_EQ(normal.exitStatus(), 0) << c.name;
    EXPECT_EQ(resultOf(normal), kThreeNodesAnswer) << c.name;
    EXPECT_EQ(next.files[kResultFileName], kThreeNodesAnswer) << c.name;
    EXPECT_EQ(next.openHandles(), 0u) << c.name;
  }
}

TEST(Engine, StopsAreValuesOnlyDuringARun) {
  MemoryFileSystem fs;  // no input file
  EXPECT_EQ(runEngine(fs).stop, (Stopped{2, Site::LoadOpen}));
  EXPECT_EXIT(RuntimeStop(Stopped{201, Site::LoadSlot}), ::testing::ExitedWithCode(201), "");
}

TEST(Engine, StopLineIsTheMessageWithoutItsLineEnd) {
  char line[kStopMessageLength];
  const uint32_t length = formatStopLine(Stopped{201, Site::LoadMarkFrom}, line);
  EXPECT_EQ(std::string(line, length), "Runtime error 201 at 0001:000C.");
}

// Records what a run reports, in order, as text.
class Recorder final : public RunObserver {
 public:
  std::string log;
  void onNumber(Reading reading, Field field, uint32_t line, int32_t value, uint64_t tokenOffset,
                uint32_t tokenLength) override {
    log += (reading == Reading::Load ? "L" : "C") + std::to_string(static_cast<int>(field)) + ":" +
           std::to_string(line) + "=" + std::to_string(value) + "@" + std::to_string(tokenOffset) +
           "+" + std::to_string(tokenLength) + " ";
  }
  void onReadingEnd(Reading, uint64_t offset) override {
    log += "end@" + std::to_string(offset) + " ";
  }
  void onLinesTaken(uint32_t first, uint32_t count) override {
    log += "taken" + std::to_string(first) + "+" + std::to_string(count) + " ";
  }
  void onEdgeWeight(uint32_t line, int32_t weight) override {
    log += "w" + std::to_string(line) + "=" + std::to_string(weight) + " ";
  }
  void onCompletion(uint32_t pairs) override { log += "free" + std::to_string(pairs) + " "; }
  void onMerge(uint32_t slot, uint8_t from, uint8_t to, int32_t weight,
               uint16_t unionCount) override {
    log += "merge" + std::to_string(slot) + "(" + std::to_string(from) + "," + std::to_string(to) +
           "," + std::to_string(weight) + ")#" + std::to_string(unionCount) + " ";
  }
  void onNegativeMark(uint32_t slot, uint8_t from, uint8_t to, int32_t weight) override {
    log += "negative" + std::to_string(slot) + "(" + std::to_string(from) + "," +
           std::to_string(to) + "," + std::to_string(weight) + ") ";
  }
  void onCharge(uint32_t line, int32_t from, int32_t to, int32_t s, int32_t u,
                bool selected) override {
    log += "charge" + std::to_string(line) + "(" + std::to_string(from) + "," + std::to_string(to) +
           "," + std::to_string(s) + "," + std::to_string(u) + ")" + (selected ? "+" : "-") + " ";
  }
  void onPhaseEnd(Phase phase) override {
    log += "phase" + std::to_string(static_cast<int>(phase)) + " ";
  }
};

TEST(Engine, ObserverHearsTokensMergesAndCharges) {
  MemoryFileSystem fs;
  // Offsets: "3" at 0, "1" at 3 after the blank and the tab; the edge line
  // starts at 6 (after CR LF); the trailing "junk" is never read.
  fs.files[kInputFileName] = "3 \t1\r\n2 3 -$2 1\r\njunk";
  fs.readChunk = 3;
  Recorder recorder;
  const RunOutcome outcome = runEngine(fs, &recorder);
  ASSERT_FALSE(outcome.stopped);
  EXPECT_EQ(resultOf(outcome), "-2\r\n");
  EXPECT_EQ(recorder.log,
            "L0:0=3@0+1 L1:0=1@3+1 "
            "L2:1=2@6+1 L3:1=3@8+1 L4:1=-2@10+3 L5:1=1@14+1 end@17 w1=-3 free2 phase0 phase1 "
            // (2, 3) weighs -3 and comes first, then the free pair (1, 2).
            "merge1(2,3,-3)#1 merge2(1,2,0)#2 negative1(2,3,-3) phase2 "
            "C0:0=3@0+1 C1:0=1@3+1 "
            "C2:1=2@6+1 C3:1=3@8+1 C4:1=-2@10+3 C5:1=1@14+1 charge1(2,3,-2,1)+ end@17 "
            "phase3 ");
}

TEST(Engine, ObserverHearsAnEmptyTokenAtTheEnd) {
  MemoryFileSystem fs;
  fs.files[kInputFileName] = "2";
  Recorder recorder;
  runEngine(fs, &recorder);
  EXPECT_EQ(recorder.log.substr(0, 20), "L0:0=2@0+1 L1:0=0@1+");
  EXPECT_EQ(recorder.log.substr(20, 2), "0 ");
}

// Serves `first` to the load and `second` to the charging, as a file changed
// between the two readings would, read in pieces of `readChunk` bytes.
MemoryFileSystem changingFiles(std::string first, std::string second, uint32_t readChunk) {
  MemoryFileSystem files;
  files.files[kInputFileName] = std::move(first);
  files.laterContents[kInputFileName] = {std::move(second)};
  files.readChunk = readChunk;
  return files;
}

// The run a file changed between the readings must have: the load, the
// ordering and the selection as usual, then a charging that takes nothing
// from the first reading, every line read afresh. `state` ends as the run
// left it.
RunOutcome chargedAfresh(RunState& state, FileSystem& fs) {
  RunOutcome outcome;
  const auto nothingKept = std::make_unique<FirstReading>();
  try {
    clearForRun(state.network);
    const Loaded loaded = loadNetwork(fs, state.input, state.firstReading, state.network, nullptr);
    orderEdges(state.network, loaded.completionPairs, state.order);
    const Verdict verdict = selectPairs(state.network, nullptr);
    outcome.resultLength = chargeAndWrite(fs, state.input, *nothingKept, state.network, verdict,
                                          nullptr, outcome.result);
  } catch (const Stopped& stop) {
    state.input.abandon();
    outcome.stopped = true;
    outcome.stop = stop;
  }
  return outcome;
}

// The second reading may take a line from the load only where the file has
// the same bytes; whatever changed, a run must end as a token-by-token run
// ends that reads every line afresh, its network and all.
TEST(Engine, SecondReadingSeesAFileChangedSinceTheLoad) {
  const std::string lines = "5 4\r\n1 2 9 5\r\n2 3 -4 6\r\n3 4 2 5\r\n4 5 7 -1\r\n";
  const std::string longFirst = "3 2\r\n1 2 9 5 " + std::string(300000, 'x') + "\r\n2 3 2 5\r\n";
  const struct {
    const char* name;
    std::string first, second;
  } cases[] = {
      {"unchanged", lines, lines},
      {"a cost", lines, "5 4\r\n1 2 9 5\r\n2 3 -4 6\r\n3 4 2 8\r\n4 5 7 -1\r\n"},
      {"a node beyond the table", lines, "5 4\r\n1 2 9 5\r\n2 3 -4 6\r\n3 400 2 5\r\n4 5 7 -1\r\n"},
      {"an LF gone", lines, "5 4\r\n1 2 9 5\r2 3 -4 6\r\n3 4 2 5\r\n4 5 7 -1\r\n"},
      {"an LF come", "3 2\r\n1 2 9 5\r2 3 2 5\r\n", "3 2\r\n1 2 9 5\r\n2 3 2 5\r\n"},
      {"bytes behind the last line", "3 2\r\n1 2 9 5\r\n2 3 2 5\r",
       "3 2\r\n1 2 9 5\r\n2 3 2 5\r\n"},
      {"lines appended", lines, lines + "1 3 -9 0\r\n"},
      {"more lines counted", lines,
       "5 5\r\n1 2 9 5\r\n2 3 -4 6\r\n3 4 2 5\r\n4 5 7 -1\r\n1 3 -9 0\r\n"},
      {"cut in a line", lines, "5 4\r\n1 2 9 5\r\n2 3 -4"},
      {"an end mark", lines, "5 4\r\n1 2 9 5\r\n2 3 -4 6\r\n3 4 2 5\x1a\r\n4 5 7 -1\r\n"},
      {"a bad token", lines, "5 4\r\n1 2 9 5\r\n2 3 -4 6\r\n3 4 2 5x\r\n4 5 7 -1\r\n"},
      {"beyond the kept bytes, unchanged", longFirst, longFirst},
      {"beyond the kept bytes, a cost", longFirst,
       "3 2\r\n1 2 9 5 " + std::string(300000, 'x') + "\r\n2 3 2 6\r\n"},
  };
  const auto state = std::make_unique<RunState>();
  const auto expectedState = std::make_unique<RunState>();
  for (const uint32_t chunk : {1u << 20, 5u}) {
    for (const auto& c : cases) {
      MemoryFileSystem afresh = changingFiles(c.first, c.second, chunk);
      const RunOutcome expected = chargedAfresh(*expectedState, afresh);

      MemoryFileSystem fs = changingFiles(c.first, c.second, chunk);
      const RunOutcome outcome = runEngine(*state, fs);
      EXPECT_EQ(outcome.stopped, expected.stopped) << c.name;
      EXPECT_EQ(outcome.stop, expected.stop) << c.name;
      EXPECT_EQ(resultOf(outcome), resultOf(expected)) << c.name;
      EXPECT_EQ(std::memcmp(&state->network, &expectedState->network, sizeof(NetworkState)), 0)
          << c.name;
    }
  }
}

// A small network as files hold them: lines of four, now and then two
// blanks between numbers or a lone CR, and a last line with a line end or
// none.
std::string randomNetwork(std::mt19937& random) {
  const auto pick = [&random](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  const int nodes = pick(2, 8);
  const int lines = pick(1, 12);
  std::string text = std::to_string(nodes) + " " + std::to_string(lines) + "\r\n";
  for (int k = 0; k < lines; ++k) {
    const int values[4] = {pick(1, nodes), pick(1, nodes), pick(-20, 20), pick(-20, 20)};
    for (int v = 0; v < 4; ++v) {
      if (v > 0) text += pick(0, 9) == 0 ? "  " : " ";
      text += std::to_string(values[v]);
    }
    if (k + 1 < lines || pick(0, 1) == 0) text += pick(0, 9) == 0 ? "\r" : "\r\n";
  }
  return text;
}

// `text` with up to three edits: a byte changed, put in or taken out, the
// file cut, or bytes added at its end; the bytes put in are those that
// change how a line reads.
std::string randomlyChanged(std::string text, std::mt19937& random) {
  static constexpr char kBytes[] = "0123456789 \r\n-\x1ax";
  const auto pick = [&random](size_t lo, size_t hi) {
    return std::uniform_int_distribution<size_t>(lo, hi)(random);
  };
  const auto anyByte = [&pick] { return kBytes[pick(0, sizeof kBytes - 2)]; };
  for (size_t edits = pick(0, 3); edits > 0; --edits) {
    const size_t at = pick(0, text.size());
    switch (pick(0, 4)) {
      case 0:
        if (at < text.size()) text[at] = anyByte();
        break;
      case 1:
        text.insert(at, 1, anyByte());
        break;
      case 2:
        if (at < text.size()) text.erase(at, 1);
        break;
      case 3:
        text.resize(at);
        break;
      default:
        for (size_t n = pick(1, 3); n > 0; --n) text += anyByte();
    }
  }
  return text;
}

// Files changed at random between the readings, read in blocks of random
// sizes, end as the run that reads every line of the second reading afresh
// ends: a line of the first reading may be taken over only where its bytes,
// and the byte its reading looked at behind it, are still there.
TEST(Engine, FilesChangedAtRandomBetweenTheReadingsEndAsAFreshSecondReadingWould) {
  std::mt19937 random(22);
  const uint32_t chunks[] = {1, 2, 3, 7, 1u << 20};
  const auto state = std::make_unique<RunState>();
  const auto expectedState = std::make_unique<RunState>();
  for (int k = 0; k < 4000; ++k) {
    const std::string first = randomNetwork(random);
    const std::string second = randomlyChanged(first, random);
    const uint32_t chunk = chunks[std::uniform_int_distribution<size_t>(0, 4)(random)];
    MemoryFileSystem afresh = changingFiles(first, second, chunk);
    const RunOutcome expected = chargedAfresh(*expectedState, afresh);

    MemoryFileSystem fs = changingFiles(first, second, chunk);
    const RunOutcome outcome = runEngine(*state, fs);
    const std::string shown = ::testing::PrintToString(first) + " then " +
                              ::testing::PrintToString(second) + " in blocks of " +
                              std::to_string(chunk);
    ASSERT_EQ(outcome.stopped, expected.stopped) << shown;
    ASSERT_EQ(outcome.stop, expected.stop) << shown;
    ASSERT_EQ(resultOf(outcome), resultOf(expected)) << shown;
    ASSERT_EQ(std::memcmp(&state->network, &expectedState->network, sizeof(NetworkState)), 0)
        << shown;
  }
}

class PathFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        std::filesystem::temp_directory_path() / ("pexolin-engine-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(PathFileSystemTest, ReadsTheNamedFileAndKeepsTheResultInMemory) {
  const std::string path = write("any name.txt", kThreeNodes);
  PathFileSystem fs(path.c_str());
  const RunOutcome outcome = runEngine(fs);
  EXPECT_FALSE(outcome.stopped);
  EXPECT_EQ(fs.result(), kThreeNodesAnswer);
  EXPECT_EQ(resultOf(outcome), kThreeNodesAnswer);
  EXPECT_EQ(fs.openHandles(), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir_ / kResultFileName));
}

TEST_F(PathFileSystemTest, HostFailuresGiveTheStopsPexolinGives) {
  const std::string missing = (dir_ / "missing").string();
  const std::string folder = (dir_ / "folder").string();
  std::filesystem::create_directory(folder);
  const std::string bad = write("bad", "3 1\r\n1 2 x 0\r\n");
  const struct {
    const std::string& path;
    Stopped stop;
  } cases[] = {
      {missing, {2, Site::LoadOpen}},
      {folder, {21, Site::LoadHeader}},  // EISDIR on the first read
      {bad, {106, Site::LoadEdgeLine}},
  };
  for (const auto& c : cases) {
    PathFileSystem fs(c.path.c_str());
    const RunOutcome outcome = runEngine(fs);
    EXPECT_TRUE(outcome.stopped) << c.path;
    EXPECT_EQ(outcome.stop, c.stop) << c.path;
    EXPECT_EQ(fs.openHandles(), 0u) << c.path;
    EXPECT_EQ(fs.result(), "") << c.path;
  }
}

}  // namespace
}  // namespace pexolin
