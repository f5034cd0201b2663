#include "explain/lone_line_feeds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "explain/kept_bytes.h"
#include "explain/line_count.h"

namespace pexolin {
namespace {

constexpr uint64_t kSize = KeptBytes::kSize;

// The lone LFs of `lead` plain bytes (passed by the line count at once),
// then `text`: counted as the count walks over them when `walk`, else at
// once from the end of the lead.
struct Counted {
  uint64_t count;
  std::optional<TextPosition> first;
};
Counted countLoneLineFeeds(std::vector<uint8_t>& ring, uint64_t lead, const std::string& text,
                           bool walk) {
  KeptBytes kept(ring);
  LoneLineFeeds lone;
  LineCount lines(kept, lone);
  kept.restart();
  static const std::vector<uint8_t> filler(kSize, '5');
  kept.append(filler.data(), static_cast<uint32_t>(lead));
  EXPECT_TRUE(lines.passPlain(lead, '$'));
  kept.append(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
  if (walk) lines.advanceTo(kept.end());
  lone.countRest(lines, kept, kept.end());
  return {lone.count(), lone.first()};
}

// One LF at each place of a window of 130 bytes, the ring's end inside it
// at every stride and block edge, with a CR before it or not: it is lone
// without the CR, counted and placed alike at once and by the walk.
TEST(LoneLineFeeds, EachPlaceAcrossTheRingsEnd) {
  std::vector<uint8_t> ring;
  for (const uint64_t lead :
       {uint64_t{0}, kSize - 1, kSize - 8, kSize - 16, kSize - 64, kSize - 65, kSize - 100}) {
    for (size_t at = 0; at < 130; ++at) {
      for (const bool behindReturn : {false, true}) {
        if (behindReturn && at == 0) continue;
        std::string text(130, '7');
        text[at] = '\n';
        if (behindReturn) text[at - 1] = '\r';
        SCOPED_TRACE(testing::Message() << "lead " << lead << ", LF at " << at
                                        << (behindReturn ? " behind a CR" : ""));
        for (const bool walk : {false, true}) {
          const Counted c = countLoneLineFeeds(ring, lead, text, walk);
          EXPECT_EQ(c.count, behindReturn ? 0u : 1u) << walk;
          if (behindReturn) {
            EXPECT_FALSE(c.first) << walk;
          } else {
            EXPECT_EQ(c.first, (TextPosition{1, static_cast<uint32_t>(lead + at + 1)})) << walk;
          }
        }
      }
    }
  }
}

// Many, of every kind, in a long text: only the first is placed, none
// after a mark counts, and the count at once is the walk's.
TEST(LoneLineFeeds, CountedAtOnceAsTheWalkCountsThem) {
  std::vector<uint8_t> ring;
  const struct {
    std::string text;
    uint64_t count;
    TextPosition first;
  } cases[] = {
      {std::string(70, 'x') + "\n\n\r\n\r\r\n" + std::string(70, 'y') + "\n", 3, {1, 71}},
      {"a\r\n\nb\n\x1A\n\n", 2, {2, 1}},
      {"\r" + std::string(80, '\n'), 79, {2, 1}},
      {"\r\n\r\n" + std::string(65, 'z') + "\n\x1A", 1, {3, 66}},
  };
  for (const uint64_t lead : {uint64_t{0}, kSize - 3, kSize - 70}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "lead " << lead << ": " << c.text.size() << " bytes");
      const uint32_t column = c.first.line == 1 ? static_cast<uint32_t>(lead) : 0;
      for (const bool walk : {false, true}) {
        const Counted counted = countLoneLineFeeds(ring, lead, c.text, walk);
        EXPECT_EQ(counted.count, c.count) << walk;
        EXPECT_EQ(counted.first, (TextPosition{c.first.line, c.first.column + column})) << walk;
      }
    }
  }
}

}  // namespace
}  // namespace pexolin
