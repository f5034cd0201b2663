#include "solver/charge_and_write.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <variant>

#include "network/load_network.h"
#include "solver/result_file.h"
#include "testing/fixtures.h"
#include "testing/memory_file_system.h"
#include "testing/network_text.h"
#include "testing/program_run.h"

namespace pexolin {
namespace {

using Op = MemoryFileSystem::Operation;

TEST(ChargeAndWrite, WritesTheTotalOfEveryLineByItsMark) {
  const struct {
    const char* name;
    std::string input;
    std::string result;
  } cases[] = {
      {"three nodes", kThreeNodes, kThreeNodesAnswer},
      {"negative total", "2 1\r\n1 2 -3 0\r\n", "-3\r\n"},
      {"two nodes, no lines", "2 0\r\n", "0\r\n"},
      {"no nodes", "0 0\r\n", "NU\r\n"},
      {"no nodes, lines ignored", "0 1\r\n1 2 -7 3\r\n", "NU\r\n"},
      {"one node and a node above it", "1 1\r\n1 2 5 0\r\n", "5\r\n"},
      {"marked repeated pair charges every line selected", "2 2\r\n1 2 1 7\r\n2 1 3 9\r\n",
       "4\r\n"},
      {"unmarked repeated pair charges every line unselected", "3 2\r\n1 2 9 1\r\n2 1 8 1\r\n",
       "2\r\n"},
      {"weight does not wrap", "3 1\r\n1 2 32767 -1\r\n", "-1\r\n"},
      {"weight does not wrap the other way", "3 1\r\n1 2 -32768 1\r\n", "-32768\r\n"},
      {"self-loop charged unselected unless negative", "2 2\r\n1 1 4 6\r\n2 2 9 3\r\n", "7\r\n"},
      {"the order of ties decides", "1 3\r\n5 1 1 0\r\n6 1 1 0\r\n1 7 1 0\r\n", "3\r\n"},
      {"the order of ties decides, other orientation", "1 3\r\n1 5 1 0\r\n1 6 1 0\r\n7 1 1 0\r\n",
       "1\r\n"},
      {"most negative total", "1 5000\r\n" + repeatedLine("1 2 -32768 32767", 5000),
       "-163840000\r\n"},
      {"largest total", "1 5000\r\n" + repeatedLine("5 5 32767 32767", 5000), "163835000\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(answerFor(c.input), c.result) << c.name;
  }
}

TEST(ChargeAndWrite, ShortVerdictDoesNotReadAgain) {
  MemoryFileSystem fs;
  fs.files[kInputFileName] = "0 0\r\n";
  EXPECT_EQ(runOn(fs), std::nullopt);
  EXPECT_EQ(fs.calls(Op::OpenForReading), 1u);
  EXPECT_EQ(fs.files[kResultFileName], "NU\r\n");
}

TEST(ChargeAndWrite, JoinedVerdictReadsAgainAndTruncates) {
  MemoryFileSystem fs;
  fs.files[kInputFileName] = "2 0\r\n";
  fs.files[kResultFileName] = "an older and longer answer\r\n";
  EXPECT_EQ(runOn(fs), std::nullopt);
  EXPECT_EQ(fs.calls(Op::OpenForReading), 2u);
  EXPECT_EQ(fs.files[kResultFileName], "0\r\n");
  EXPECT_EQ(fs.openHandles(), 0u);
}

// The charging reads the file anew and trusts nothing of the first reading
// but the marks: whatever changed in between meets the charging's own
// checks, in the charging's own order.
TEST(ChargeAndWrite, FileChangedBetweenTheReadings) {
  const struct {
    const char* name;
    std::string first;
    std::string second;
    std::variant<std::string, Stopped> outcome;  // the result file, or the stop
  } cases[] = {
      // The header.
      {"node count beyond 16 bits", kThreeNodes, "65536 2\r\n1 2 9 5\r\n2 3 2 5\r\n",
       Stopped{201, Site::ChargeNodeCount}},
      {"node count 65535 is not checked again", kThreeNodes, "65535 2\r\n1 2 9 5\r\n2 3 2 5\r\n",
       kThreeNodesAnswer},
      {"edge count beyond 16 bits", kThreeNodes, "3 65536\r\n1 2 9 5\r\n2 3 2 5\r\n",
       Stopped{201, Site::ChargeEdgeCount}},
      {"bad header token", kThreeNodes, "3 x\r\n1 2 9 5\r\n2 3 2 5\r\n",
       Stopped{106, Site::ChargeHeader}},

      // Edge line values, checked as soon as they are read.
      {"first node beyond 16 bits", kThreeNodes, "3 2\r\n65536 2 9 5\r\n2 3 2 5\r\n",
       Stopped{201, Site::ChargeFrom}},
      {"second node beyond 16 bits", kThreeNodes, "3 2\r\n1 65536 9 5\r\n2 3 2 5\r\n",
       Stopped{201, Site::ChargeTo}},
      {"selected cost 32768", kThreeNodes, "3 2\r\n1 2 9 5\r\n2 3 32768 5\r\n",
       Stopped{201, Site::ChargeSelectedCost}},
      {"unselected cost -32769", kThreeNodes, "3 2\r\n1 2 9 -32769\r\n2 3 2 5\r\n",
       Stopped{201, Site::ChargeUnselectedCost}},
      {"bad cost token", kThreeNodes, "3 2\r\n1 2 9 x\r\n2 3 2 5\r\n",
       Stopped{106, Site::ChargeEdgeLine}},
      {"range check before status", kThreeNodes, "3 2\r\n1 2 32768 x\r\n2 3 2 5\r\n",
       Stopped{201, Site::ChargeSelectedCost}},

      // Node numbers meet the table only after the whole line is read, the
      // second node first.
      {"first node 65535 reaches the table", kThreeNodes, "3 2\r\n65535 2 9 5\r\n2 3 2 5\r\n",
       Stopped{201, Site::ChargePairFrom}},
      {"second node 65535 reaches the table", kThreeNodes, "3 2\r\n1 65535 9 5\r\n2 3 2 5\r\n",
       Stopped{201, Site::ChargePairTo}},
      {"second node 0", kThreeNodes, "3 2\r\n1 2 9 5\r\n2 0 2 5\r\n",
       Stopped{201, Site::ChargePairTo}},
      {"first node 101", kThreeNodes, "3 2\r\n101 2 9 5\r\n2 3 2 5\r\n",
       Stopped{201, Site::ChargePairFrom}},
      {"both nodes off the table", kThreeNodes, "3 2\r\n0 101 9 5\r\n2 3 2 5\r\n",
       Stopped{201, Site::ChargePairTo}},
      {"status before the table", kThreeNodes, "3 2\r\n1 101 x 5\r\n2 3 2 5\r\n",
       Stopped{106, Site::ChargeEdgeLine}},
      {"a lost line reads as zeros", kThreeNodes, "3 2\r\n1 2 9 5\r\n",
       Stopped{201, Site::ChargePairTo}},

      // Answers from the first reading's marks and the second reading's lines.
      {"file became empty", kThreeNodes, "", "0\r\n"},
      {"a line added", kThreeNodes, "3 3\r\n1 2 9 5\r\n2 3 2 5\r\n3 1 4 6\r\n", "11\r\n"},
      {"other costs", kThreeNodes, "3 2\r\n1 2 1 8\r\n2 3 6 3\r\n", "14\r\n"},
      // No 5000 slots and no signed 16-bit loop here: every line is charged.
      {"grown to 65535 lines", "1 0\r\n", "1 65535\r\n" + repeatedLine("1 2 0 32767", 65535),
       "2147385345\r\n"},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    fs.files[kInputFileName] = c.first;
    fs.laterContents[kInputFileName] = {c.second};
    fs.files[kResultFileName] = kEarlier;
    const std::optional<Stopped> stop = runOn(fs);
    // A stop in the charging comes before the result file is created.
    const std::variant<std::string, Stopped> outcome =
        stop ? std::variant<std::string, Stopped>(*stop) : fs.files[kResultFileName];
    EXPECT_EQ(outcome, c.outcome) << c.name;
    if (stop) {
      EXPECT_EQ(fs.files[kResultFileName], kEarlier) << c.name;
    }
    EXPECT_EQ(fs.calls(Op::OpenForReading), 2u) << c.name;
  }
}

TEST(ChargeAndWrite, FailuresStopWithTheirNumbers) {
  const struct {
    const char* name;
    std::string input;
    Op operation;
    uint32_t nth;
    int error;
    Stopped stop;
    std::string result;  // the result file afterwards
  } cases[] = {
      // Reading fails: the earlier result stays.
      {"second open", "2 0\r\n", Op::OpenForReading, 2, EACCES, {5, Site::ChargeOpen}, kEarlier},
      {"second close", "2 0\r\n", Op::Close, 2, EIO, {162, Site::ChargeClose}, kEarlier},
      // Creating fails: the earlier result stays.
      {"create denied", "2 0\r\n", Op::Create, 1, EACCES, {5, Site::ResultCreate}, kEarlier},
      {"create on read-only disk",
       "0 0\r\n",
       Op::Create,
       1,
       EROFS,
       {150, Site::ResultCreate},
       kEarlier},
      // Writing fails: shown at the close, the file left empty.
      {"disk full", "2 0\r\n", Op::Write, 1, ENOSPC, {101, Site::ResultClose}, ""},
      {"write error", "0 0\r\n", Op::Write, 1, EIO, {162, Site::ResultClose}, ""},
      {"close fails", "2 0\r\n", Op::Close, 3, ENOSPC, {101, Site::ResultClose}, "0\r\n"},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    fs.files[kInputFileName] = c.input;
    fs.files[kResultFileName] = kEarlier;
    fs.failCall(c.operation, c.nth, c.error);
    EXPECT_EQ(runOn(fs), std::optional<Stopped>(c.stop)) << c.name;
    EXPECT_EQ(fs.files[kResultFileName], c.result) << c.name;
    EXPECT_EQ(fs.openHandles(), 0u) << c.name;
  }
}

TEST(ChargeAndWrite, ShortWriteStopsWith101) {
  MemoryFileSystem fs;
  fs.files[kInputFileName] = kThreeNodes;
  fs.writeLimit = 1;
  EXPECT_EQ(runOn(fs), (Stopped{101, Site::ResultClose}));
  EXPECT_EQ(fs.files[kResultFileName], "7");
}

TEST(ChargeAndWrite, FailedCloseWinsOverFailedWrite) {
  MemoryFileSystem fs;
  fs.files[kInputFileName] = "0 0\r\n";
  fs.failCall(Op::Write, 1, ENOSPC);
  fs.failCall(Op::Close, 2, EIO);
  EXPECT_EQ(runOn(fs), (Stopped{162, Site::ResultClose}));
}

TEST(ResultFile, DecimalHasNoPlusNoPaddingAndAMinus) {
  const struct {
    int32_t value;
    const char* text;
  } cases[] = {{0, "0"},
               {7, "7"},
               {-3, "-3"},
               {1000, "1000"},
               {INT32_MAX, "2147483647"},
               {INT32_MIN, "-2147483648"}};
  for (const auto& c : cases) {
    char out[11];
    EXPECT_EQ(std::string(out, formatDecimal(c.value, out)), c.text);
  }
}

}  // namespace
}  // namespace pexolin
