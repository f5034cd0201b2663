#include "textio/line_kernel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "testing/line_kernels.h"
#include "testing/single_reads.h"
#include "textio/line_of_four.h"

namespace pexolin {
namespace {

using kernel_test::forEachKernel;

// The bits of a window's bytes that pass `test`.
template <typename Test>
uint64_t bytesWhere(const uint8_t (&window)[64], Test&& test) {
  uint64_t bits = 0;
  for (uint32_t i = 0; i < 64; ++i) bits |= uint64_t{test(window[i])} << i;
  return bits;
}

TEST(LineKernel, MasksMarkLineBytesOfEveryByteValue) {
  // Each byte value in each of the 64 places: 0..255 in four windows,
  // shifted by one, then by a few, across the words and vectors.
  for (uint32_t shift = 0; shift < 256; shift += 37) {
    for (uint32_t first = 0; first < 256; first += 64) {
      uint8_t window[64];
      for (uint32_t i = 0; i < 64; ++i) window[i] = static_cast<uint8_t>(first + i + shift);
      const uint64_t spaces = bytesWhere(window, [](uint8_t b) { return b == ' '; });
      const uint64_t signs = bytesWhere(window, [](uint8_t b) { return b == '-' || b == '+'; });
      const uint64_t digits = bytesWhere(window, [](uint8_t b) { return b >= '0' && b <= '9'; });
      const uint64_t crs = bytesWhere(window, [](uint8_t b) { return b == '\r'; });
      const std::string where =
          "first byte " + std::to_string(first) + " + " + std::to_string(shift);
      forEachKernel([&](auto k) {
        const auto masks = k.lineMasks(window);
        const uint64_t must = spaces | signs | digits;
        EXPECT_EQ(masks.lineBytes & must, must) << k.kName << ", " << where;
        EXPECT_EQ(masks.lineBytes & crs, 0u) << k.kName << ", " << where;
      });
#if defined(__SSE2__)
      const kernel::sse2::LineMasks masks = kernel::sse2::lineMasks(window);
      EXPECT_EQ(masks.spaces, spaces) << where;
      EXPECT_EQ(masks.signs, signs) << where;
      EXPECT_EQ(masks.lineBytes, spaces | signs | digits) << where;
#endif
    }
  }
}

struct LineCase {
  std::string line;
  bool common;  // of the form the kernels take
};

const LineCase kLines[] = {
    {"1 2 3 4\r\n", true},
    {"-5 +6 -0 7\r\n", true},
    {"100 99 -32768 9999999\r\n", true},
    {"0000001 0 -0000001 +0000010\r\n", true},
    {"12345678 99999999 -9999999 +9999999\r\n", true},  // eight bytes each
    {"-1234567 -1234567 -1234567 -1234567\r\n", true},  // the longest line
    {"00000000 1 2 3\r\n", true},
    {"123456789 1 1 1\r\n", false},  // nine bytes
    {"1 1 1 -12345678\r\n", false},  // nine with the sign
    {"1 2 3 4\n", false},            // a lone LF does not end the line
    {"1 2 3 4\r", false},
    {"1 2 3 4\r\r\n", false},
    {"1 2 3 4 \r\n", false},
    {"1  2 3 4\r\n", false},
    {" 1 2 3 4\r\n", false},
    {"1\t2 3 4\r\n", false},
    {"1 2 3\r\n", false},
    {"1 2 3 4 5\r\n", false},
    {"\r\n", false},
    {"1 2 - 4\r\n", false},  // a bare sign
    {"1 2 3 -\r\n", false},
    {"1 2 3 4-\r\n", false},  // a sign in the middle, or behind
    {"1 2+3 4\r\n", false},
    {"1 2 3 --4\r\n", false},
    {"1 2 3 +-4\r\n", false},
    {"1 2 3 $4\r\n", false},
    {"1 2 3 4x\r\n", false},
    {"1 2 3 /\r\n", false},  // the bytes on either side of the digits
    {"1 2 3 :\r\n", false},
    {"\xb1 2 3 4\r\n", false},  // '1', ' ' and '-' with the high bit set
    {"1 \xa0 3 4\r\n", false},
    {"1 2 \xad"
     "4 4\r\n",
     false},
    {"1 2 3 4\x1a\r\n", false},
    {"1 2 \x1a 4\r\n", false},
};

// Whether `line` is of the common form, by a plain reading of its bytes.
bool commonForm(const std::string& line) {
  size_t i = 0;
  for (int token = 0; token < 4; ++token) {
    if (token > 0 && (i >= line.size() || line[i++] != ' ')) return false;
    const size_t start = i;
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) ++i;
    const size_t digits = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    if (i == digits || i - start > 8) return false;
  }
  return line.compare(i, std::string::npos, "\r\n") == 0;
}

TEST(LineKernel, TableMatchesItsPlainReading) {
  for (const LineCase& c : kLines) {
    EXPECT_EQ(commonForm(c.line), c.common) << ::testing::PrintToString(c.line);
  }
}

// Each line at every place of the window, behind bytes of every kind and
// before more lines: taken only where it is of the common form and its CR
// lies in the window, and then read as single reads read it.
TEST(LineKernel, LinesReadAsSingleReadsWould) {
  const std::string before = "7 -1 +2\r\n12 x\t$";
  const std::string behind = "5 6 7 8\r\n99999999 8 7 6\r\n";
  for (const LineCase& c : kLines) {
    const SingleReading singly = readLineSingly(c.line + behind);
    for (uint32_t offset = 0; offset < 64; ++offset) {
      // The window's 64 bytes and the eight the last token may load.
      std::string bytes;
      while (bytes.size() < offset) bytes += before;
      bytes.resize(offset);
      bytes += c.line;
      while (bytes.size() < 64 + 72) bytes += behind;
      const auto* window = reinterpret_cast<const uint8_t*>(bytes.data());
      const bool inWindow = offset + c.line.size() - 2 < 64;
      const std::string where =
          ::testing::PrintToString(c.line) + " at offset " + std::to_string(offset);
      forEachKernel([&](auto k) {
        int32_t values[4] = {11, 22, 33, 44};
        const uint32_t length =
            k.measureLineOfFour(window + offset, k.lineMasks(window), offset, values);
        if (c.common && inWindow) {
          EXPECT_EQ(length, singly.lineEnd) << k.kName << ", " << where;
          EXPECT_EQ(std::vector<int32_t>(values, values + 4), singly.values)
              << k.kName << ", " << where;
        } else {
          EXPECT_EQ(length, 0u) << k.kName << ", " << where;
          EXPECT_EQ(std::vector<int32_t>(values, values + 4),
                    (std::vector<int32_t>{11, 22, 33, 44}))
              << k.kName << ", " << where;
        }
      });
    }
  }
}

// Lines of the loose form and not, by the bytes that decide it.
const LineCase kLooseLines[] = {
    {"1 2 3 4\r\n", true},
    {"1\t2\t3\t4\r\n", true},
    {"  1  2 3\t\t-4\r\n", true},  // blanks before and between
    {"1\x0b"
     "2\x01"
     "3\x1f"
     "4\r\n",
     true},                   // any byte to 32 is a blank
    {"1 2\n3 4\r\n", true},   // a lone LF is a blank
    {"1 2 3 4 5\r\n", true},  // what follows the fourth is skipped
    {"1 2 3 4 and $ the\trest\x80\r\n", true},
    {"007 +5 -0 00000010\r\n", true},
    {"-1234567 +1234567 12345678 0\r\n", true},
    {"1 2 3 4" + std::string(55, ' ') + "\r\n", true},   // its CR at 62
    {"1 2 3 4" + std::string(56, ' ') + "\r\n", false},  // and at 63
    {"1 2 3\r\n", false},                                // the fourth number behind the CR
    {"1 2 3\r4\r\n", false},
    {"\r\n1 2 3 4\r\n", false},
    {"1 2 3 4\n", false},
    {"1 2 3 4\r", false},
    {"1 2 3 4\r\r\n", false},
    {"1 2 3 $4\r\n", false},
    {"1 2 3 123456789\r\n", false},  // nine bytes
    {"1 2 3 -12345678\r\n", false},
    {"1 2 - 4\r\n", false},
    {"1 2 3 4-\r\n", false},
    {"1 2 +-3 4\r\n", false},
    {"1 2 3 4x\r\n", false},
    {"\xb1 2 3 4\r\n", false},
    {"1 2 3 4 \x1a\r\n", false},  // the mark ends the reading before the CR
    {"\x1a"
     "1 2 3 4\r\n",
     false},
    {"1 2 3 4 \xff\r\n", false},
    {"1 2 3 \xff\r\n", false},
};

// Whether `line` is of the loose form, by a plain reading of its bytes.
bool looseForm(const std::string& line) {
  const auto blank = [](unsigned char b) { return b <= 32 && b != '\r' && b != 26; };
  size_t i = 0;
  for (int token = 0; token < 4; ++token) {
    while (i < line.size() && blank(static_cast<unsigned char>(line[i]))) ++i;
    const size_t start = i;
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) ++i;
    const size_t digits = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    if (i == digits || i - start > 8) return false;
    if (i < line.size() && static_cast<unsigned char>(line[i]) > 32) return false;
  }
  while (i < line.size() && line[i] != '\r') {
    const auto b = static_cast<unsigned char>(line[i++]);
    if (b == 26 || b == 255) return false;
  }
  return i <= 62 && line.compare(i, std::string::npos, "\r\n") == 0;
}

TEST(LooseLine, TableMatchesItsPlainReading) {
  for (const LineCase& c : kLooseLines) {
    EXPECT_EQ(looseForm(c.line), c.common) << ::testing::PrintToString(c.line);
  }
  for (const LineCase& c : kLines) {
    EXPECT_TRUE(!c.common || looseForm(c.line)) << ::testing::PrintToString(c.line);
  }
}

// Checks each kernel's loose line at `offset` of a buffer that holds
// `before` bytes, the line, then `behind`, over and over.
void checkLooseLine(const std::string& line, uint32_t offset, const std::string& behind) {
  const std::string before = "7 -1 +2\r\n12 x\t$";
  const SingleReading singly = readLineSingly(line + behind);
  // A line without its CR LF runs on into the next.
  const std::string text = line + behind;
  const size_t cr = text.find('\r');
  const bool loose = cr != std::string::npos && looseForm(text.substr(0, cr + 2));
  std::string bytes;
  while (bytes.size() < offset) bytes += before;
  bytes.resize(offset);
  bytes += line;
  while (bytes.size() < offset + 72) bytes += behind;
  const auto* at = reinterpret_cast<const uint8_t*>(bytes.data()) + offset;
  const std::string where = ::testing::PrintToString(line) + " at offset " + std::to_string(offset);
  forEachKernel([&](auto k) {
    int32_t values[4] = {11, 22, 33, 44};
    const uint32_t length = k.measureLooseLine(at, values);
    if (loose) {
      ASSERT_EQ(singly.lineStatus, 0) << where;
      EXPECT_EQ(length, singly.lineEnd) << k.kName << ", " << where;
      EXPECT_EQ(std::vector<int32_t>(values, values + 4), singly.values)
          << k.kName << ", " << where;
    } else {
      EXPECT_EQ(length, 0u) << k.kName << ", " << where;
      EXPECT_EQ(std::vector<int32_t>(values, values + 4), (std::vector<int32_t>{11, 22, 33, 44}))
          << k.kName << ", " << where;
    }
  });
  if (loose) {
    uint64_t starts[4];
    uint32_t lengths[4];
    tokensOfLooseLine(at, 0, starts, lengths);
    EXPECT_EQ(std::vector<uint64_t>(starts, starts + 4), singly.starts) << where;
    EXPECT_EQ(std::vector<uint32_t>(lengths, lengths + 4), singly.lengths) << where;
  }
}

// Each line at every place of a window of 64 bytes, behind bytes of every
// kind and before more lines: taken where it is of the loose form, and then
// read as single reads read it, its tokens where they found them.
TEST(LooseLine, LinesReadAsSingleReadsWould) {
  for (const LineCase& c : kLooseLines) {
    for (uint32_t offset = 0; offset < 64; ++offset) {
      checkLooseLine(c.line, offset, "5 6 7 8\r\n99999999 8 7 6\r\n");
    }
  }
  for (const LineCase& c : kLines) checkLooseLine(c.line, 5, "1\t2 3 4\r\n");
}

// Random lines of the bytes that matter, most of them near the form.
TEST(LooseLine, RandomLinesReadAsSingleReadsWould) {
  const std::string alphabet =
      std::string("0123456789012345  \t\t--+$x\n\x1a\xff\x80\x0b", 30) + '\0';
  std::mt19937 random(33);
  uint32_t taken = 0;
  for (int n = 0; n < 20000; ++n) {
    std::string line;
    const int tokens = std::uniform_int_distribution<int>(2, 6)(random);
    for (int t = 0; t < tokens; ++t) {
      if (t > 0 || random() % 4 == 0) line += random() % 3 == 0 ? "\t" : " ";
      if (random() % 3 == 0) line += random() % 2 == 0 ? "-" : "+";
      const int length = std::uniform_int_distribution<int>(1, 9)(random);
      for (int i = 0; i < length; ++i) line += static_cast<char>('0' + random() % 10);
      // Now and then a byte of any kind in place of one.
      if (random() % 8 == 0) line[random() % line.size()] = alphabet[random() % alphabet.size()];
    }
    line += random() % 16 == 0 ? "\r" : "\r\n";
    taken += looseForm(line) ? 1 : 0;
    checkLooseLine(line, static_cast<uint32_t>(random() % 64), "1 2 3 4\r\n");
    if (::testing::Test::HasFailure()) return;
  }
  // The lines are mostly of the form, so the kernels are tried on both.
  EXPECT_GT(taken, 5000u);
  EXPECT_LT(taken, 15000u);
}

struct PackCase {
  int32_t v[4];
  int32_t low[4];
  int32_t high[4];
};

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
const PackCase kPacks[] = {
    {{1, 100, -32768, 32767}, {1, 1, -32768, -32768}, {100, 100, 32767, 32767}},
    {{0, 5, 0, 0}, {1, 1, -32768, -32768}, {100, 100, 32767, 32767}},
    {{5, 101, 0, 0}, {1, 1, -32768, -32768}, {100, 100, 32767, 32767}},
    {{5, 5, -32769, 0}, {1, 1, -32768, -32768}, {100, 100, 32767, 32767}},
    {{5, 5, 0, 32768}, {1, 1, -32768, -32768}, {100, 100, 32767, 32767}},
    {{5, 5, 0, 65535}, {1, 1, -32768, -32768}, {100, 100, 32767, 32767}},
    {{5, 5, 0, kMin}, {1, 1, -32768, -32768}, {100, 100, 32767, 32767}},
    {{kMax, 5, 0, 0}, {1, 1, -32768, -32768}, {100, 100, 32767, 32767}},
    {{kMin, kMin, kMin, kMin}, {-32768, -32768, -32768, -32768}, {32767, 32767, 32767, 32767}},
    {{-1, -2, -3, -4}, {-4, -4, -4, -4}, {-1, -1, -1, -1}},
    {{7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}},
    {{7, 7, 7, 8}, {7, 7, 7, 7}, {7, 7, 7, 7}},
    {{7, 6, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}},
};

TEST(LineKernel, PackInRangeTakesValuesWithinTheirBoundsOnly) {
  for (const PackCase& c : kPacks) {
    bool within = true;
    for (int i = 0; i < 4; ++i) within = within && c.low[i] <= c.v[i] && c.v[i] <= c.high[i];
    forEachKernel([&](auto k) {
      const std::string where = std::string(k.kName) + ", " + ::testing::PrintToString(c.v);
      int16_t out[4] = {-9, -9, -9, -9};
      EXPECT_EQ(k.packInRange(c.v, c.low, c.high, out), within) << where;
      for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], within ? c.v[i] : -9) << where << ", " << i;
    });
  }
}

}  // namespace
}  // namespace pexolin
