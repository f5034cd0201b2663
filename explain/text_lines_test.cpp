#include "explain/text_lines.h"

#include <gtest/gtest.h>

namespace pexolin {
namespace {

TEST(TextLines, EveryKindOfLineEndEndsALine) {
  // "a" CR LF "bc" LF "d" CR CR "e": lines a, bc, d, (empty), e.
  const TextLines lines("a\r\nbc\nd\r\re");
  const struct {
    uint64_t offset;
    TextPosition position;
  } cases[] = {
      {0, {1, 1}},   // a
      {2, {1, 3}},   // the LF of CR LF belongs to line 1's end
      {3, {2, 1}},   // b
      {4, {2, 2}},   // c
      {6, {3, 1}},   // d
      {7, {3, 2}},   // the first CR
      {8, {4, 1}},   // the second CR ends an empty line
      {9, {5, 1}},   // e
      {10, {5, 2}},  // the end of the file
      {99, {5, 2}},  // beyond it
  };
  for (const auto& c : cases) EXPECT_EQ(lines.at(c.offset), c.position) << c.offset;
  EXPECT_EQ(lines.count(), 5u);
  EXPECT_EQ(lines.text(1), "a");
  EXPECT_EQ(lines.text(2), "bc");
  EXPECT_EQ(lines.text(3), "d");
  EXPECT_EQ(lines.text(4), "");
  EXPECT_EQ(lines.text(5), "e");
  EXPECT_EQ(lines.text(6), "");
  EXPECT_EQ(lines.start(5), 9u);
}

TEST(TextLines, AFinalLineEndOpensAnEmptyLastLine) {
  const TextLines lines("3 2\r\n");
  EXPECT_EQ(lines.count(), 2u);
  EXPECT_EQ(lines.at(5), (TextPosition{2, 1}));
  const TextLines empty("");
  EXPECT_EQ(empty.at(0), (TextPosition{1, 1}));
  EXPECT_EQ(empty.text(1), "");
}

}  // namespace
}  // namespace pexolin
