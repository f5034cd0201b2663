#include "explain/text_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pexolin {
namespace {

// The place of byte `offset` of `bytes`, the bytes before it taken one by one.
TextPosition placeIn(const std::string& bytes, uint64_t offset) {
  LineCursor cursor;
  for (uint64_t i = 0; i < offset; ++i) cursor.take(static_cast<uint8_t>(bytes[i]));
  const std::optional<uint8_t> next =
      offset < bytes.size() ? std::optional<uint8_t>(static_cast<uint8_t>(bytes[offset]))
                            : std::nullopt;
  return cursor.position(next);
}

TEST(LineCursor, EveryKindOfLineEndEndsALine) {
  // "a" CR LF "bc" LF "d" CR CR "e": lines a, bc, d, (empty), e.
  const std::string bytes = "a\r\nbc\nd\r\re";
  const struct {
    uint64_t offset;
    TextPosition position;
  } cases[] = {
      {0, {1, 1}},   // a
      {1, {1, 2}},   // the CR of CR LF
      {2, {1, 3}},   // its LF belongs to line 1's end
      {3, {2, 1}},   // b
      {4, {2, 2}},   // c
      {6, {3, 1}},   // d
      {7, {3, 2}},   // the first CR
      {8, {4, 1}},   // the second CR ends an empty line
      {9, {5, 1}},   // e
      {10, {5, 2}},  // the end of the file
  };
  for (const auto& c : cases) EXPECT_EQ(placeIn(bytes, c.offset), c.position) << c.offset;
}

TEST(LineCursor, AFinalLineEndOpensAnEmptyLastLine) {
  EXPECT_EQ(placeIn("3 2\r\n", 5), (TextPosition{2, 1}));
  EXPECT_EQ(placeIn("3 2\r", 4), (TextPosition{2, 1}));
  EXPECT_EQ(placeIn("", 0), (TextPosition{1, 1}));
}

TEST(LineCursor, CountsLoneLineFeedsCarriageReturnsAndTheLastLineLength) {
  LineCursor cursor;
  int lone = 0;
  for (const char c : std::string("12\n345\r\n6\r\n\n"))
    lone += cursor.take(static_cast<uint8_t>(c));
  EXPECT_EQ(lone, 2);
  EXPECT_EQ(cursor.carriageReturns(), 2u);
  EXPECT_EQ(cursor.lastLineLength(), 0u);  // the empty line before the last LF
  LineCursor other;
  for (const char c : std::string("ab\r\ncdef\r\n")) other.take(static_cast<uint8_t>(c));
  EXPECT_EQ(other.lastLineLength(), 4u);
}

}  // namespace
}  // namespace pexolin
