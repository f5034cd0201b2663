#include "textio/number_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "testing/memory_file_system.h"
#include "testing/single_reads.h"

namespace pexolin {
namespace {

using Op = MemoryFileSystem::Operation;

// Runs `script` over `input`: 'n' reads a number (its value is collected),
// 's' skips a line, 'c' closes the file. Returns the values; *status gets the final status.
std::vector<int32_t> runScript(MemoryFileSystem& fs, const std::string& input,
                               const std::string& script, uint8_t* status) {
  fs.files["in"] = input;
  static NumberReader reader;
  reader.open(fs, "in");
  std::vector<int32_t> values;
  for (char op : script) {
    if (op == 'n') values.push_back(reader.readNumber());
    if (op == 's') reader.skipLine();
    if (op == 'c') reader.close();
  }
  *status = reader.status();
  reader.close();
  return values;
}

struct ReaderCase {
  std::string input;
  std::string script;
  std::vector<int32_t> values;
  uint8_t status;
};

const ReaderCase kReaderCases[] = {
    // Token forms.
    {"007 +5 -0 $1f -$10", "nnnnn", {7, 5, 0, 31, -16}, 0},
    {"$aBcD +$7FFFFFFF", "nn", {0xABCD, 0x7FFFFFFF}, 0},
    {"-00000", "n", {0}, 0},

    // Invalid tokens yield 0, set 106, and the status sticks.
    {"-", "n", {0}, 106},
    {"+", "n", {0}, 106},
    {"$", "n", {0}, 106},
    {"+$", "n", {0}, 106},
    {"5x", "n", {0}, 106},
    {"--5", "n", {0}, 106},
    {"1.5", "n", {0}, 106},
    {"$1G", "n", {0}, 106},
    {"$-5", "n", {0}, 106},
    {"x 5", "nn", {0, 0}, 106},
    {"\x7f", "n", {0}, 106},
    {"5\x80", "n", {0}, 106},
    {"\xff", "n", {0}, 106},
    {"7\xff", "n", {0}, 106},
    {"1\xff\xff\r\n2", "sn", {2}, 0},

    // Decimal limits: the magnitude must never wrap back into range.
    {"2147483647", "n", {2147483647}, 0},
    {"2147483648", "n", {0}, 106},
    {"-2147483648", "n", {INT32_MIN}, 0},
    {"-2147483649", "n", {0}, 106},
    {"4294967296", "n", {0}, 106},
    {"4294967297", "n", {0}, 106},
    {"42949672960", "n", {0}, 106},

    // Hexadecimal: 32 bits taken as two's complement, no range test.
    {"$FFFFFFFF", "n", {-1}, 0},
    {"$80000000", "n", {INT32_MIN}, 0},
    {"-$80000000", "n", {INT32_MIN}, 0},
    {"-$FFFFFFFF", "n", {1}, 0},
    {"$0000000000000000000000000000001", "n", {1}, 0},
    {"$00000000000000000000000000000001", "nn", {0, 1}, 0},
    {"$100000000", "n", {0}, 106},

    // Tokens are cut after 32 bytes; the rest is the next token.
    {"0000000000000000000000000000000512345678", "nn", {5, 12345678}, 0},
    {"1234567890123456789012345678901234567890", "n", {0}, 106},
    {"00000000000000000000000000000007-", "nn", {7, 0}, 106},

    // Blanks are bytes 0..32 except 26.
    {std::string("\0\x01\t\x1f 7", 6), "n", {7}, 0},
    {"\r\n1\r\n\r\n2\n3", "nnn", {1, 2, 3}, 0},

    // The end of the file and the mark yield 0 without error, again and again.
    {"", "nnn", {0, 0, 0}, 0},
    {"  \r\n ", "nsn", {0, 0}, 0},
    {"5\x1a"
     "6",
     "nnn",
     {5, 0, 0},
     0},
    {"12\x1a", "nsnn", {12, 0, 0}, 0},
    {" \x1a 7", "n", {0}, 0},
    {"1\r\x1a"
     "2",
     "nsn",
     {1, 0},
     0},

    // Lines end in CR, with an LF behind it taken along; a lone LF does not.
    {"1 2 junk\r\n3", "nsn", {1, 3}, 0},
    {"1 2\n3\r\n4", "nsn", {1, 4}, 0},
    {"1\r\r2", "nsn", {1, 2}, 0},
    {"1\r\n\n2", "nsn", {1, 2}, 0},
    {"1\rx\r\n2", "nssn", {1, 2}, 0},
    {"2 1\n1 2 3 4\n", "nnsn", {2, 1, 0}, 0},
    {"1\r\n", "nsssn", {1, 0}, 0},

    // Once closed, the file yields nothing more, whatever was buffered.
    {"1 2 3\r\n4", "ncnsn", {1, 0, 0}, 0},

    // A skipped line may hold anything, even what no token may.
    {"1 \xff\x80 -- $\r\n2", "nsn", {1, 2}, 0},
};

class NumberReaderTest : public ::testing::TestWithParam<uint32_t> {};

TEST_P(NumberReaderTest, FollowsTokenAndLineRules) {
  for (const ReaderCase& c : kReaderCases) {
    MemoryFileSystem fs;
    fs.readChunk = GetParam();
    uint8_t status = 0;
    const std::vector<int32_t> values = runScript(fs, c.input, c.script, &status);
    EXPECT_EQ(values, c.values) << "input: " << ::testing::PrintToString(c.input);
    EXPECT_EQ(status, c.status) << "input: " << ::testing::PrintToString(c.input);
  }
}

// Ten digits, and the limits of 32 bits, amid other numbers and ended by a
// blank, a line end or a tab as in a file: a digit run of that length may
// leave the 32 bits, so it must not be converted as a short one is. (The
// number before it has the reader fill its block, so that the token is met
// as most tokens are, inside the block.)
TEST_P(NumberReaderTest, LongDigitRunsReadWithTheirEndings) {
  const struct {
    const char* token;
    int32_t value;
    uint8_t status;
  } cases[] = {
      // In the range.
      {"123456789", 123456789, 0},  // the longest run that cannot leave them
      {"1234567890", 1234567890, 0},
      {"0000000007", 7, 0},
      {"-000000007", -7, 0},
      {"+2147483647", INT32_MAX, 0},
      {"-2147483648", INT32_MIN, 0},
      // Beyond the range, some beyond the 32 bits too, where a magnitude wraps.
      {"2147483648", 0, 106},
      {"-2147483649", 0, 106},
      {"4294967295", 0, 106},
      {"4294967296", 0, 106},
      {"4294967297", 0, 106},
      {"-4294967297", 0, 106},
      {"9999999999", 0, 106},
  };
  for (const auto& c : cases) {
    for (const char* ending : {" ", "\r\n", "\t"}) {
      MemoryFileSystem fs;
      fs.readChunk = GetParam();
      const std::string input = std::string("3 ") + c.token + ending + "5";
      uint8_t status = 0;
      // The status sticks: after a refused token the next one reads as 0.
      const std::vector<int32_t> expected = {3, c.value, c.status == 0 ? 5 : 0};
      EXPECT_EQ(runScript(fs, input, "nnn", &status), expected) << ::testing::PrintToString(input);
      EXPECT_EQ(status, c.status) << ::testing::PrintToString(input);
    }
  }
}

// Small chunks put every token and line end across a read boundary.
INSTANTIATE_TEST_SUITE_P(ReadChunks, NumberReaderTest, ::testing::Values(1u, 2u, 7u, 1u << 20));

TEST(NumberReaderBlocks, TokenAcrossTheBlockBufferReadsWhole) {
  MemoryFileSystem fs;
  const std::string input = std::string(65534, ' ') + "123 4 " + std::string(70000, 'x') + "\r\n56";
  uint8_t status = 0;
  EXPECT_EQ(runScript(fs, input, "nnsn", &status), (std::vector<int32_t>{123, 4, 56}));
  EXPECT_EQ(status, 0);
}

struct LineCase {
  std::string input;
  bool common;                  // of the form readLineOfFour may take
  std::vector<int32_t> values;  // its four numbers, when common
};

// Whether readLineOfFour takes a line or not, what it reads must be what four
// readNumber and a skipLine read, and the reader must stand where they leave
// it.
const LineCase kLineCases[] = {
    {"1 2 3 4\r\n9", true, {1, 2, 3, 4}},
    {"-5 +6 -0 7\r\n9", true, {-5, 6, 0, 7}},
    {"100 99 -32768 9999999\r\n9", true, {100, 99, -32768, 9999999}},
    {"0000001 0 -0000001 +0000010\r\n", true, {1, 0, -1, 10}},
    {"12345678 1 1 -1234567\r\n9", true, {12345678, 1, 1, -1234567}},  // eight bytes
    {"123456789 1 1 1\r\n9", false, {}},                               // nine
    {"1 1 1 -12345678\r\n9", false, {}},
    {"1 2 3 4\n9", false, {}},  // a lone LF does not end the line
    {"1 2 3 4\r9", false, {}},
    {"1 2 3 4\r\r\n", false, {}},
    {"1 2 3 4 \r\n9", false, {}},
    {"1  2 3 4\r\n9", false, {}},
    {" 1 2 3 4\r\n9", false, {}},
    {"1\t2 3 4\r\n9", false, {}},
    {"1 2 3\r\n9", false, {}},
    {"1 2 3 4 5\r\n9", false, {}},
    {"1 2 3 -\r\n9", false, {}},
    {"1 2 3 4-\r\n9", false, {}},
    {"1 2 3 --4\r\n9", false, {}},
    {"1 2 3 $4\r\n9", false, {}},
    {"1 2 3 4x\r\n9", false, {}},
    {"1 2 3 4\x1a\r\n9", false, {}},
    {"1 2 \x1a 4\r\n9", false, {}},
    {"1 2 3 4\r", false, {}},  // the LF might come with the next read
    {"1 2 3 4", false, {}},
    {"", false, {}},
    {"1 2 3 4444444444444444444444444444\r\n", false, {}},  // longer than the 32 bytes
};

TEST(NumberReaderLines, LineOfFourReadsAsFourNumbersAndALineEnd) {
  // Large reads hold the whole line in the block; reads of three bytes never
  // do, and the line must then be left to the single reads.
  for (const uint32_t chunk : {1u << 20, 3u}) {
    for (const LineCase& c : kLineCases) {
      const std::string where = "input: " + ::testing::PrintToString(c.input);
      const SingleReading singly = readLineSingly(c.input);
      MemoryFileSystem fs;
      fs.readChunk = chunk;
      // The skipped line end fills the block.
      fs.files["in"] = "\r\n" + c.input;
      static NumberReader reader;
      reader.open(fs, "in");
      int32_t values[4] = {};
      EXPECT_FALSE(reader.readLineOfFour(values)) << "nothing read yet";
      reader.skipLine();
      if (c.common) {
        EXPECT_EQ(singly.values, c.values) << where;
      }
      if (reader.readLineOfFour(values)) {
        EXPECT_EQ(std::vector<int32_t>(values, values + 4), singly.values) << where;
      } else {
        EXPECT_EQ(reader.offset(), 2u) << where;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(reader.readNumber(), singly.values[k]) << where;
        reader.skipLine();
      }
      EXPECT_EQ(reader.readNumber(), singly.next) << where;
      EXPECT_EQ(reader.status(), singly.status) << where;
      if (singly.status == 0) {
        EXPECT_EQ(reader.offset(), singly.end + 2) << where;
      }
      reader.close();
    }
  }
}

// Many lines of every token length, two that break the form, more than a
// block of them: a run of lines must read what single reads would, stop at
// each line it cannot or may not take, and leave that line to them.
std::string manyLines() {
  std::string text;
  const char* const tokens[] = {"7",      "-3",      "+42",      "1000",
                                "-32768", "9999999", "12345678", "-1234567"};
  for (uint32_t k = 0; k < 6000; ++k) {
    text += tokens[k % 8];
    text += ' ';
    text += tokens[k * 3 % 8];
    text += ' ';
    text += tokens[k * 5 % 7];
    text += ' ';
    text += tokens[k / 8 % 8];
    if (k == 1000) text += " 5";  // a fifth token
    if (k == 4000) text += "\n";  // a lone LF
    text += "\r\n";
  }
  return text;
}

TEST(NumberReaderLines, LinesOfFourReadAsSingleReadsWould) {
  const std::string input = manyLines();
  MemoryFileSystem fs;
  fs.files["in"] = input;
  static NumberReader single;
  single.open(fs, "in");
  std::vector<int32_t> expected;
  std::vector<uint64_t> ends;
  for (uint32_t k = 0; k < 6000; ++k) {
    for (int i = 0; i < 4; ++i) expected.push_back(single.readNumber());
    single.skipLine();
    ends.push_back(single.offset());
  }
  ASSERT_EQ(single.status(), 0);
  single.close();

  // Refusing every seventh line it offers, or none; reads of the whole
  // file, or of 1000 bytes, after which lines cross the reads' ends.
  for (const uint32_t refuseEvery : {0u, 7u}) {
    for (const uint32_t chunk : {1u << 20, 1000u}) {
      const std::string where =
          "refusing every " + std::to_string(refuseEvery) + ", reads of " + std::to_string(chunk);
      fs.readChunk = chunk;
      static NumberReader reader;
      reader.open(fs, "in");
      std::vector<int32_t> values;
      uint32_t line = 0;
      uint32_t offered = 0;
      while (line < 6000) {
        const uint32_t first = line;
        const uint32_t n =
            reader.readLinesOfFour(6000 - line, [&](const int32_t(&v)[4], uint64_t end) {
              if (refuseEvery != 0 && ++offered % refuseEvery == 0) return false;
              values.insert(values.end(), v, v + 4);
              EXPECT_EQ(end, ends[line]) << where << ", line " << line;
              ++line;
              return true;
            });
        EXPECT_EQ(n, line - first) << where << ", the lines taken from line " << first;
        if (n == 0 && line < 6000) {
          for (int i = 0; i < 4; ++i) values.push_back(reader.readNumber());
          reader.skipLine();
          EXPECT_EQ(reader.offset(), ends[line]) << where << ", line " << line;
          ++line;
        }
      }
      EXPECT_EQ(values, expected) << where;
      EXPECT_EQ(reader.status(), 0) << where;
      reader.close();
    }
  }
}

struct FailureCase {
  const char* name;
  std::string input;
  uint32_t readChunk;
  Op operation;
  uint32_t nth;
  int error;
  std::string script;
  std::vector<int32_t> values;
  uint8_t status;
};

const FailureCase kFailureCases[] = {
    {"first read fails", "12 3", 100, Op::Read, 1, EIO, "nn", {0, 0}, 162},
    {"valid part before a failure", "12345 6", 2, Op::Read, 2, EIO, "nn", {12, 0}, 162},
    {"invalid part before a failure", "1x34", 2, Op::Read, 2, EIO, "n", {0}, 106},
    {"failure between tokens", "12 34", 3, Op::Read, 2, ENOSPC, "nn", {12, 0}, 101},
    {"failure while skipping", "1 abc\r\n2", 3, Op::Read, 2, EACCES, "nsn", {1, 0}, 5},
    {"failure right after a CR", "1\r\n2", 2, Op::Read, 2, EIO, "nsn", {1, 0}, 162},
    {"other numbers pass through", "1", 10, Op::Read, 1, EISDIR, "n", {0}, 21},
    {"missing file", "", 10, Op::OpenForReading, 1, ENOENT, "n", {0}, 2},
    {"open denied", "", 10, Op::OpenForReading, 1, EACCES, "n", {0}, 5},
    {"too many files", "", 10, Op::OpenForReading, 1, EMFILE, "n", {0}, 24},
};

TEST(NumberReaderFailures, HostFailuresBecomeTheStatus) {
  for (const FailureCase& c : kFailureCases) {
    MemoryFileSystem fs;
    fs.readChunk = c.readChunk;
    fs.failCall(c.operation, c.nth, c.error);
    uint8_t status = 0;
    EXPECT_EQ(runScript(fs, c.input, c.script, &status), c.values) << c.name;
    EXPECT_EQ(status, c.status) << c.name;
  }
}

TEST(NumberReaderFailures, NothingIsReadOnceTheStatusIsSet) {
  MemoryFileSystem fs;
  fs.readChunk = 1;
  uint8_t status = 0;
  runScript(fs, "x 1 2 3 4 5", "nnsnsn", &status);
  EXPECT_EQ(status, 106);
  EXPECT_EQ(fs.calls(Op::Read), 2u);  // "x", then the blank that ends it
}

TEST(NumberReaderFailures, FailedCloseSetsTheStatus) {
  MemoryFileSystem fs;
  fs.files["in"] = "1";
  fs.failCall(Op::Close, 1, EIO);
  static NumberReader reader;
  reader.open(fs, "in");
  EXPECT_EQ(reader.readNumber(), 1);
  reader.close();
  EXPECT_EQ(reader.status(), 162);
  EXPECT_EQ(fs.openHandles(), 0u);
}

}  // namespace
}  // namespace pexolin
