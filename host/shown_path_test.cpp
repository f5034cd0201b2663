#include "host/shown_path.h"

#include <gtest/gtest.h>

#include <string>

namespace pexolin {
namespace {

TEST(ShownPath, QuotesEveryNameThatIsNotPlainText) {
  const struct {
    const char* name;
    std::string path;
    std::string shown;
  } cases[] = {
      {"plain", "dir/a b.in", "dir/a b.in"},
      {"UTF-8", "caf\xc3\xa9/\xe2\x82\xac/\xf0\x9f\x98\x80.in",
       "caf\xc3\xa9/\xe2\x82\xac/\xf0\x9f\x98\x80.in"},
      {"a forged line", "a.in\tok\nb.in", "\"a.in\\tok\\nb.in\""},
      {"CR", "a\r.in", "\"a\\r.in\""},
      {"ESC", "\x1b[2Ja.in", "\"\\x1B[2Ja.in\""},
      {"DEL", "a\x7f", "\"a\\x7F\""},
      {"C1 control (CSI)",
       "a\xc2\x9b"
       "2J",
       "\"a\\xC2\\x9B2J\""},
      {"a lone byte", "a\xff.in", "\"a\\xFF.in\""},
      {"a cut character", "a\xe2\x82", "\"a\\xE2\\x82\""},
      {"an overlong form", "\xc0\xaf", "\"\\xC0\\xAF\""},
      {"a surrogate", "\xed\xa0\x80", "\"\\xED\\xA0\\x80\""},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\"\\xF4\\x90\\x80\\x80\""},
      {"UTF-8 kept in quotes", "\xc3\xa9\t", "\"\xc3\xa9\\t\""},
#ifdef _WIN32
      // There a backslash is the separator the user typed; in quotes, for
      // another byte, it is escaped all the same.
      {"backslash", "sub\\a.in", "sub\\a.in"},
      {"backslash in quotes", "sub\\a\t.in", "\"sub\\\\a\\t.in\""},
#else
      {"backslash", "a\\tb", "\"a\\\\tb\""},
#endif
      {"double quote", "\"a.in\"", "\"\\\"a.in\\\"\""},
      {"empty", "", "\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(shownPath(c.path), c.shown) << c.name;
}

// A token shown in quotes: printable ASCII stays, nothing else does, and a
// quote or a backslash cannot end or bend the quoted text.
TEST(ShownPath, EscapedBytesAreAsciiAndCannotCloseTheQuotes) {
  const struct {
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"$1f", "$1f"},
      {"a\"b", "a\\\"b"},
      {"a\\b", "a\\\\b"},
      {"\x1A\x7F", "\\x1A\\x7F"},
      {"\xC3\xA9", "\\xC3\\xA9"},  // UTF-8 too: a token is ASCII or junk
      {"\x1b[2J\n", "\\x1B[2J\\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(escapedBytes(c.bytes), c.shown) << c.shown;
}

// Well formed is all that counts here: a control character is one too.
TEST(ShownPath, Utf8LengthTakesOnlyWellFormedCharacters) {
  const struct {
    std::string bytes;
    size_t length;
  } cases[] = {
      {"", 0},
      {"a\xFF", 1},
      {"\x1B", 1},
      {"\xC3\xA9x", 2},
      {"\xC2\x9B", 2},  // a C1 control
      {"\xE2\x82\xAC", 3},
      {"\xF0\x9F\x98\x80", 4},
      {"\xF4\x8F\xBF\xBF", 4},  // U+10FFFF
      {"\xC1\xBF", 0},          // overlong
      {"\xE0\x9F\xBF", 0},      // overlong
      {"\xF0\x8F\xBF\xBF", 0},  // overlong
      {"\xED\xA0\x80", 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0},  // past U+10FFFF
      {"\xE2\x82", 0},          // cut short
      {"\xE2\x82x", 0},
      {"\x80", 0},
      {"\xF8\x88\x80\x80\x80", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8Length(c.bytes), c.length) << escapedBytes(c.bytes);
}

}  // namespace
}  // namespace pexolin
