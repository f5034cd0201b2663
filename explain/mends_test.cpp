#include "explain/mends.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>

#include "frame/engine.h"
#include "host/bytes_file_system.h"

namespace pexolin {
namespace {

// The exit status and the result pexolin gives `bytes` as its input.
std::pair<int, std::string> solved(const std::string& bytes) {
  BytesFileSystem files(bytes);
  const RunOutcome outcome = runEngine(files);
  return {outcome.exitStatus(), std::string(outcome.result, outcome.resultLength)};
}

// `text` (ASCII) as UTF-16 of the byte order asked, with a mark or not.
std::string utf16(const std::string& text, bool bigEndian, bool marked) {
  std::string out = !marked ? "" : bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char c : text) {
    out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
  }
  return out;
}

// UTF-16 code units as bytes of the byte order asked.
std::string utf16Units(std::initializer_list<char16_t> units, bool bigEndian) {
  std::string out;
  for (const char16_t u : units) {
    const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    out += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

const std::string kHandMended = "3 2\r\n1 2 1 4\r\n2 3 -3 5\r\n";
const std::string kLfEnds = "3 2\n1 2 1 4\n2 3 -3 5\n";

// A mended file solves as the hand-mended one does, whatever it was written
// in; unmended, it does not.
TEST(Mends, MendedFileSolvesAsTheHandMendedOne) {
  const auto expected = solved(kHandMended);
  ASSERT_EQ(expected.first, 0);
  const struct {
    const char* name;
    std::string bytes;
    const char* kind;
  } cases[] = {
      {"LF ends", kLfEnds, "lf-line-ends"},
      {"LF ends, some CR LF already", "3 2\r\n1 2 1 4\n2 3 -3 5\r\n", "lf-line-ends"},
      {"UTF-16LE, marked", utf16(kLfEnds, false, true), "utf-16"},
      {"UTF-16LE, unmarked", utf16(kLfEnds, false, false), "utf-16"},
      {"UTF-16BE, marked", utf16(kLfEnds, true, true), "utf-16"},
      {"UTF-16BE, unmarked", utf16(kLfEnds, true, false), "utf-16"},
      {"UTF-16BE, unmarked, CR LF", utf16(kHandMended, true, false), "utf-16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(solved(c.bytes), expected);
    const auto mended = mendedBytes(c.bytes, c.kind);
    ASSERT_TRUE(mended);
    EXPECT_EQ(*mended, kHandMended);
    EXPECT_EQ(solved(*mended), expected);
  }
}

// Text beyond ASCII comes out as UTF-8, pairs of surrogates included; what
// is no character becomes U+FFFD.
TEST(Mends, Utf16BeyondAsciiBecomesUtf8) {
  const struct {
    const char* name;
    std::string bytes;
    std::string mended;
  } cases[] = {
      {"e acute", utf16Units({0xFEFF, '1', 0xE9}, false), "1\xC3\xA9"},
      {"CJK, big-endian", utf16Units({0xFEFF, 0x4E2D}, true), "\xE4\xB8\xAD"},
      {"surrogate pair", utf16Units({0xFEFF, 0xD83D, 0xDE00}, false), "\xF0\x9F\x98\x80"},
      {"lone surrogate", utf16Units({0xFEFF, 0xD83D, '1'}, false), "\xEF\xBF\xBD\x31"},
      {"odd last byte", utf16Units({0xFEFF, '1'}, false) + '2', "1\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mendedBytes(c.bytes, "utf-16"), c.mended);
  }
}

// No mend is offered where the byte order cannot be told, nor for a kind
// that has no mechanical mend.
TEST(Mends, NoneWhereTheOrderOrTheMendIsUnknown) {
  const struct {
    const char* name;
    std::string bytes;
    const char* kind;
  } cases[] = {
      {"all zero bytes", std::string(16, '\0'), "utf-16"},
      {"no zero bytes", "\x4E\x2D\x4E\x2D\x4E\x2D", "utf-16"},
      {"zero bytes on both sides", std::string("1\0\0002", 4), "utf-16"},
      {"too short to tell", std::string("1\0", 2), "utf-16"},
      {"plain text", kHandMended, "utf-16"},
      {"a kind without a mend", kLfEnds, "byte-order-mark"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mendedBytes(c.bytes, c.kind), std::nullopt);
  }
}

}  // namespace
}  // namespace pexolin
