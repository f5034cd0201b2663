#include "explain/line_count.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "explain/kept_bytes.h"
#include "explain/lone_line_feeds.h"
#include "textio/number_reader.h"

namespace pexolin {
namespace {

constexpr uint64_t kSize = KeptBytes::kSize;

// A reading whose first `lead` bytes are plain (no line end) and already
// passed by the line count, followed by `text`: a lead near the ring's size
// puts `text` across the ring's end.
struct Reading {
  Reading(std::vector<uint8_t>& ring, uint64_t lead, const std::string& text) : kept(ring) {
    kept.restart();
    static const std::vector<uint8_t> filler(kSize, '5');
    kept.append(filler.data(), static_cast<uint32_t>(lead));
    leadPassed = lines.passPlain(lead, '$');
    kept.append(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
  }
  KeptBytes kept;
  LoneLineFeeds lone;
  LineCount lines{kept, lone};
  bool leadPassed = false;
};

// Where a text starts: at the ring's start, and so far before its end that
// the text crosses it at each stride and block edge of 8, 16, 32 and 64.
const uint64_t kLeads[] = {0,          5,          kSize - 1,  kSize - 7,  kSize - 8,  kSize - 9,
                           kSize - 16, kSize - 33, kSize - 64, kSize - 65, kSize - 100};

// A plain run of any length, anywhere in the ring, is passed at once; one
// CR, LF, end-of-file mark or the byte asked about, at any place in it, has
// it refused with nothing moved. Other control bytes and blanks are plain.
TEST(LineCount, APlainRunIsPassedAtOnceWhereverItLies) {
  std::vector<uint8_t> ring;
  const std::string plainBytes = std::string("12 -3\t4\x0B\x0C\x0E\x1B\x7F\x80\xFF", 14) + '\0';
  for (const uint64_t lead : kLeads) {
    for (const size_t length : {size_t{1}, size_t{8}, size_t{9}, size_t{17}, size_t{63}, size_t{64},
                                size_t{65}, size_t{130}}) {
      std::string run;
      for (size_t k = 0; k < length; ++k) run += plainBytes[k * 5 % plainBytes.size()];
      SCOPED_TRACE(testing::Message() << "lead " << lead << ", length " << length);
      {
        Reading r(ring, lead, run + "\r\n9");
        ASSERT_TRUE(r.leadPassed);
        ASSERT_TRUE(r.lines.passPlain(lead + length, '$'));
        EXPECT_EQ(r.lines.cursor().offset(), lead + length);
        EXPECT_EQ(r.lines.placeOf(lead + length).position,
                  (TextPosition{1, static_cast<uint32_t>(lead + length + 1)}));
        r.lines.passLineEnd();
        EXPECT_EQ(r.lines.cursor().offset(), lead + length + 2);
        EXPECT_EQ(r.lines.placeOf(lead + length + 2).position, (TextPosition{2, 1}));
        EXPECT_EQ(r.lines.placeOf(lead + length + 2).carriageReturns, 1u);
      }
      // Each of them at each place, in turn.
      for (size_t at = 0; at < length; ++at) {
        {
          const char stop = "\r\n\x1A$"[(at + length) % 4];
          std::string bad = run;
          bad[at] = stop;
          Reading r(ring, lead, bad + "\r\n9");
          ASSERT_FALSE(r.lines.passPlain(lead + length, '$')) << int{stop} << " at " << at;
          ASSERT_EQ(r.lines.cursor().offset(), lead) << int{stop} << " at " << at;
        }
      }
    }
  }
}

// Runs the count cannot see whole are refused: past what was read, behind
// what is kept, or behind a CR whose line end is still open.
TEST(LineCount, ARunNotAllKeptIsRefused) {
  std::vector<uint8_t> ring;
  Reading r(ring, 0, "12 34\r");
  EXPECT_FALSE(r.lines.passPlain(7, '$'));
  EXPECT_TRUE(r.lines.passPlain(5, '$'));
  r.lines.advanceTo(6);
  EXPECT_FALSE(r.lines.passPlain(6, '$'));  // the CR's line end is open
  Reading wrapped(ring, kSize - 10, std::string(20, '7'));
  const std::vector<uint8_t> more(kSize, '8');
  wrapped.kept.append(more.data(), kSize);
  EXPECT_FALSE(wrapped.lines.passPlain(kSize + 30, '$'));
  EXPECT_EQ(wrapped.lines.cursor().offset(), kSize - 10);
}

// The usual line end is taken at once only when it is whole, read and
// kept; a line of four is passed to the next line's start.
TEST(LineCount, LineEndsAndLinesOfFourAtOnce) {
  std::vector<uint8_t> ring;
  for (const uint64_t lead : kLeads) {
    SCOPED_TRACE(lead);
    const std::string line = "12 -34 5 6\r\n";
    Reading r(ring, lead, line + line);
    r.lines.passLineOfFour(lead + line.size());
    EXPECT_EQ(r.lines.cursor().offset(), lead + line.size());
    EXPECT_EQ(r.lines.placeOf(lead + line.size()).position, (TextPosition{2, 1}));
    // The ring still holds an earlier reading's LF behind this one's CR.
    Reading whole(ring, lead, "\r\n");
    whole.lines.passLineEnd();
    EXPECT_EQ(whole.lines.cursor().offset(), lead + 2);
    Reading half(ring, lead, "\r");
    half.lines.passLineEnd();
    EXPECT_EQ(half.lines.cursor().offset(), lead);
    Reading lone(ring, lead, "\n\r\n");
    lone.lines.passLineEnd();
    EXPECT_EQ(lone.lines.cursor().offset(), lead);
  }
}

// Walking byte by byte over lines of every end gives the places a text
// editor shows: a line ends at LF, CR LF or a lone CR.
TEST(LineCount, PlacesOverEveryLineEnd) {
  std::vector<uint8_t> ring;
  for (const uint64_t lead : kLeads) {
    SCOPED_TRACE(lead);
    // Line 1 holds the lead; the ends come at once and across the ring's end.
    const std::string text = "ab\r\ncd\ref\ngh\r\r\n\nij\x1Akl";
    const struct {
      uint64_t offset;
      TextPosition place;
      uint64_t returns;
    } cases[] = {
        {0, {1, 1}, 0},  {2, {1, 3}, 0},  {3, {1, 4}, 1},  {4, {2, 1}, 1},  {7, {3, 1}, 2},
        {9, {3, 3}, 2},  {10, {4, 1}, 2}, {13, {5, 1}, 3}, {14, {5, 2}, 4}, {15, {6, 1}, 4},
        {16, {7, 1}, 4}, {18, {7, 3}, 4}, {21, {7, 6}, 4}, {30, {7, 6}, 4},
    };
    Reading r(ring, lead, text);
    for (const auto& c : cases) {
      const LineCount::Place place = r.lines.placeOf(lead + c.offset);
      const uint32_t column =
          c.place.line == 1 ? static_cast<uint32_t>(lead) + c.place.column : c.place.column;
      EXPECT_EQ(place.position, (TextPosition{c.place.line, column})) << c.offset;
      EXPECT_EQ(place.carriageReturns, c.returns) << c.offset;
    }
  }
}

}  // namespace
}  // namespace pexolin
