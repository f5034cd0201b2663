#include "solver/charge_and_write.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "frame/engine.h"
#include "host/run_observer.h"
#include "host/stop.h"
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

// An input file that changes between the two readings, and what a user then
// sees: the stop message, or the result file's line.
struct ChangedFile {
  const char* name;
  std::string first;
  std::string second;
  std::string seen;  // "Runtime error ..." or the result file's bytes
};

// Hears of every token; a run must end the same with it as without it.
class Listener final : public RunObserver {};

std::string seenAfter(const RunOutcome& outcome) {
  if (!outcome.stopped) return std::string(outcome.result, outcome.resultLength);
  char line[kStopMessageLength];
  return std::string(line, formatStopLine(outcome.stop, line));
}

// Runs over `c`, its input served in reads of at most `chunk` bytes.
void expectSeen(const ChangedFile& c, uint32_t chunk, RunObserver* observer = nullptr) {
  const std::string name = std::string(c.name) + ", reads of " + std::to_string(chunk) +
                           (observer != nullptr ? ", with a listener" : "");
  MemoryFileSystem fs;
  fs.readChunk = chunk;
  fs.files[kInputFileName] = c.first;
  fs.laterContents[kInputFileName] = {c.second};
  fs.files[kResultFileName] = kEarlier;
  const RunOutcome outcome = runEngine(fs, observer);
  EXPECT_EQ(seenAfter(outcome), c.seen) << name;
  // A stop in the charging comes before the result file is created.
  EXPECT_EQ(fs.files[kResultFileName], outcome.stopped ? std::string(kEarlier) : c.seen) << name;
  EXPECT_EQ(fs.calls(Op::OpenForReading), 2u) << name;
  EXPECT_EQ(fs.openHandles(), 0u) << name;
}

// The charging reads the file anew and trusts nothing of the first reading
// but the marks: whatever changed in between meets the charging's own
// checks, in the charging's own order.
TEST(ChargeAndWrite, FileChangedBetweenTheReadings) {
  const ChangedFile cases[] = {
      // The header.
      {"node count beyond 16 bits", kThreeNodes, "65536 2\r\n1 2 9 5\r\n2 3 2 5\r\n",
       "Runtime error 201 at 0004:0002."},
      {"node count 65535 is not checked again", kThreeNodes, "65535 2\r\n1 2 9 5\r\n2 3 2 5\r\n",
       kThreeNodesAnswer},
      {"edge count beyond 16 bits", kThreeNodes, "3 65536\r\n1 2 9 5\r\n2 3 2 5\r\n",
       "Runtime error 201 at 0004:0003."},
      {"bad header token", kThreeNodes, "3 x\r\n1 2 9 5\r\n2 3 2 5\r\n",
       "Runtime error 106 at 0004:0004."},

      // Edge line values, checked as soon as they are read.
      {"first node beyond 16 bits", kThreeNodes, "3 2\r\n65536 2 9 5\r\n2 3 2 5\r\n",
       "Runtime error 201 at 0004:0005."},
      {"second node beyond 16 bits", kThreeNodes, "3 2\r\n1 65536 9 5\r\n2 3 2 5\r\n",
       "Runtime error 201 at 0004:0006."},
      {"selected cost 32768", kThreeNodes, "3 2\r\n1 2 9 5\r\n2 3 32768 5\r\n",
       "Runtime error 201 at 0004:0007."},
      {"unselected cost -32769", kThreeNodes, "3 2\r\n1 2 9 -32769\r\n2 3 2 5\r\n",
       "Runtime error 201 at 0004:0008."},
      {"bad cost token", kThreeNodes, "3 2\r\n1 2 9 x\r\n2 3 2 5\r\n",
       "Runtime error 106 at 0004:0009."},
      {"range check before status", kThreeNodes, "3 2\r\n1 2 32768 x\r\n2 3 2 5\r\n",
       "Runtime error 201 at 0004:0007."},

      // Node numbers meet the table only after the whole line is read, the
      // second node first.
      {"first node 65535 reaches the table", kThreeNodes, "3 2\r\n65535 2 9 5\r\n2 3 2 5\r\n",
       "Runtime error 201 at 0004:000B."},
      {"second node 65535 reaches the table", kThreeNodes, "3 2\r\n1 65535 9 5\r\n2 3 2 5\r\n",
       "Runtime error 201 at 0004:000A."},
      {"second node 0", kThreeNodes, "3 2\r\n1 2 9 5\r\n2 0 2 5\r\n",
       "Runtime error 201 at 0004:000A."},
      {"first node 101", kThreeNodes, "3 2\r\n101 2 9 5\r\n2 3 2 5\r\n",
       "Runtime error 201 at 0004:000B."},
      {"both nodes off the table", kThreeNodes, "3 2\r\n0 101 9 5\r\n2 3 2 5\r\n",
       "Runtime error 201 at 0004:000A."},
      {"status before the table", kThreeNodes, "3 2\r\n1 101 x 5\r\n2 3 2 5\r\n",
       "Runtime error 106 at 0004:0009."},
      {"a lost line reads as zeros", kThreeNodes, "3 2\r\n1 2 9 5\r\n",
       "Runtime error 201 at 0004:000A."},

      // Answers from the first reading's marks and the second reading's lines.
      {"file became empty", kThreeNodes, "", "0\r\n"},
      {"a line added", kThreeNodes, "3 3\r\n1 2 9 5\r\n2 3 2 5\r\n3 1 4 6\r\n", "11\r\n"},
      {"other costs", kThreeNodes, "3 2\r\n1 2 1 8\r\n2 3 6 3\r\n", "14\r\n"},
      // No 5000 slots and no signed 16-bit loop here: every line is charged.
      {"grown to 65535 lines", "1 0\r\n", "1 65535\r\n" + repeatedLine("1 2 0 32767", 65535),
       "2147385345\r\n"},
  };
  for (const ChangedFile& c : cases) expectSeen(c, 1u << 20);
}

// The lines of the first reading, their values known, are taken over only as
// far as the second reading finds the very bytes they were read from and the
// byte behind each of them (which ended its last token); every other line is
// read from the new bytes. Every first file below has the lines (2, 3) of
// weight -3 and (1, 2) of a positive weight, so the selection takes the pairs
// 2-3 and 1-3: a line (2, 3) is charged its selected cost, a line of any
// other pair, (1, 2) among them, its unselected one. Each case is read in blocks of every size
// below, so that a block also ends right behind a line, and once with a listener, which has every
// line read afresh.
TEST(ChargeAndWrite, LinesOfTheFirstReadingTakenOnlyWhileTheirBytesStay) {
  // The last token with nothing behind it, and with the end-of-file mark.
  const std::string open = "3 2\r\n2 3 2 5\r\n1 2 9 5";
  const std::string marked = open + "\x1a";
  const std::string wide = "3 2\r\n2 3 2 5\r\n1 2 99 57";
  const ChangedFile cases[] = {
      // The last token grows, or is followed by one more byte.
      {"last token grows a digit", open, open + "7", "59\r\n"},
      {"last token grows out of 16 bits", open, open + "0000", "Runtime error 201 at 0004:0008."},
      {"last token grows a bad byte", open, open + "x", "Runtime error 106 at 0004:0009."},
      {"a blank behind the last token", open, open + " ", "7\r\n"},
      {"a CR behind the last token", open, open + "\r", "7\r\n"},
      {"a line end behind the last token", open, open + "\r\n", "7\r\n"},
      {"the mark behind the last token", open, open + "\x1a", "7\r\n"},
      {"another token on the last line", open, open + " 8", "7\r\n"},
      // The last byte changes.
      {"last token changes", open, "3 2\r\n2 3 2 5\r\n1 2 9 6", "8\r\n"},
      {"last token turns bad", open, "3 2\r\n2 3 2 5\r\n1 2 9 x",
       "Runtime error 106 at 0004:0009."},
      {"last token turns negative", open, "3 2\r\n2 3 2 5\r\n1 2 9 -5", "-3\r\n"},
      // The last token shrinks.
      {"last token loses a digit", wide, "3 2\r\n2 3 2 5\r\n1 2 99 5", "7\r\n"},
      {"last token lost", open, "3 2\r\n2 3 2 5\r\n1 2 9 ", "2\r\n"},
      {"last digit turns blank", wide, "3 2\r\n2 3 2 5\r\n1 2 99 5 ", "7\r\n"},

      // The end-of-file mark behind the last token.
      {"mark turns digit", marked, open + "7", "59\r\n"},
      {"mark turns bad byte", marked, open + "x", "Runtime error 106 at 0004:0009."},
      {"mark turns blank", marked, open + " ", "7\r\n"},
      {"what lies behind the mark changes", marked + "1 2", marked + "9 9", "7\r\n"},

      // A line end moves.
      {"CR LF becomes CR", kThreeNodes, "3 2\r\n1 2 9 5\r2 3 2 5\r\n", "7\r\n"},
      {"CR LF becomes LF, which ends no line", kThreeNodes, "3 2\r\n1 2 9 5\n2 3 2 5\r\n",
       "Runtime error 201 at 0004:000A."},
      {"a blank before the CR", kThreeNodes, "3 2\r\n1 2 9 5 \r\n2 3 2 5\r\n", "7\r\n"},
      {"CR becomes CR LF", "3 2\r\n1 2 9 5\r2 3 2 5\r\n", kThreeNodes, "7\r\n"},
      {"the byte behind a lone CR changes", "3 2\r\n1 2 9 5\r2 3 2 5\r\n",
       "3 2\r\n1 2 9 5\r3 3 2 5\r\n", "10\r\n"},
      {"last line loses its LF", kThreeNodes, "3 2\r\n1 2 9 5\r\n2 3 2 5\r", "7\r\n"},
      {"last line loses its line end", kThreeNodes, "3 2\r\n1 2 9 5\r\n2 3 2 5", "7\r\n"},

      // One byte more or less in the header.
      {"header grows a blank", kThreeNodes, "3 2 \r\n1 2 9 5\r\n2 3 2 5\r\n", "7\r\n"},
      {"node count grows a digit", kThreeNodes, "31 2\r\n1 2 9 5\r\n2 3 2 5\r\n", "7\r\n"},
      {"edge count grows a digit", kThreeNodes, "3 21\r\n1 2 9 5\r\n2 3 2 5\r\n",
       "Runtime error 201 at 0004:000A."},
      // The edge count is then the next line's first number, and the rest of
      // that line goes with the header.
      {"edge count lost", kThreeNodes, "3 \r\n1 2 9 5\r\n2 3 2 5\r\n", "2\r\n"},
      {"header loses its CR", kThreeNodes, "3 2\n1 2 9 5\r\n2 3 2 5\r\n",
       "Runtime error 201 at 0004:000A."},

      // One byte more or less inside an edge line.
      {"first line's cost grows", kThreeNodes, "3 2\r\n1 2 9 50\r\n2 3 2 5\r\n", "52\r\n"},
      {"last line's cost grows", kThreeNodes, "3 2\r\n1 2 9 5\r\n2 3 22 5\r\n", "27\r\n"},
      // The line's last number then comes from the next line.
      {"first line loses a blank", kThreeNodes, "3 2\r\n1 2 95\r\n2 3 2 5\r\n",
       "Runtime error 201 at 0004:000A."},
      {"last line loses a blank", kThreeNodes, "3 2\r\n1 2 9 5\r\n2 3 25\r\n", "30\r\n"},

      // One byte more behind the last line, never read.
      {"a byte behind the last line", kThreeNodes, std::string(kThreeNodes) + "x", "7\r\n"},
  };
  Listener listener;
  for (const ChangedFile& c : cases) {
    for (const uint32_t chunk : {1u << 20, 1u, 7u}) expectSeen(c, chunk);
    expectSeen(c, 1u << 20, &listener);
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
