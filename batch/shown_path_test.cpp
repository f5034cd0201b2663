/*
 * Compares shownPath with exact expected bytes: plain ASCII and well-formed UTF-8 come back
 * unchanged, while a control character, malformed sequence, quote, backslash or empty path brings
 * the quoted form.
 */
#include "batch/shown_path.h"

#include <gtest/gtest.h>

#include <string>

namespace pexolin::batch {
namespace {

TEST(ShownPath, QuotesEveryNameThatIsNotPlainText) {
  // The C1 path is split into two literals because a hex escape takes every hex digit that
  // follows: "\x9b2J" would read 9b2 as one value. Malformed sequences expect one escape per byte.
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
      {"ESC", "\x1b[2Ja.in", "\"\\x1b[2Ja.in\""},
      {"DEL", "a\x7f", "\"a\\x7f\""},
      {"C1 control (CSI)",
       "a\xc2\x9b"
       "2J",
       "\"a\\xc2\\x9b2J\""},
      {"a lone byte", "a\xff.in", "\"a\\xff.in\""},
      {"a cut character", "a\xe2\x82", "\"a\\xe2\\x82\""},
      {"an overlong form", "\xc0\xaf", "\"\\xc0\\xaf\""},
      {"a surrogate", "\xed\xa0\x80", "\"\\xed\\xa0\\x80\""},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\"\\xf4\\x90\\x80\\x80\""},
      {"UTF-8 kept in quotes", "\xc3\xa9\t", "\"\xc3\xa9\\t\""},
      {"backslash", "a\\tb", "\"a\\\\tb\""},
      {"double quote", "\"a.in\"", "\"\\\"a.in\\\"\""},
      {"empty", "", "\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(shownPath(c.path), c.shown) << c.name;
}

}  // namespace
}  // namespace pexolin::batch
