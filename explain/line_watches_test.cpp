#include "explain/line_watches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "explain/kept_bytes.h"

namespace pexolin {
namespace {

// A line's piece is kept from where it is watched up to its line end, or
// kWidth + 1 bytes, however its bytes come: at once, or byte by byte after
// the watch began, across the ring's end.
TEST(LineWatches, KeepsALineUpToItsEndOrTheWidth) {
  constexpr uint64_t kSize = KeptBytes::kSize;
  const std::string longLine(200, '4');
  const struct {
    std::string text;  // from the watch's first byte on
    uint32_t caret;
    std::string kept;
  } cases[] = {
      {"12 34\r\n5", 3, "12 34"},
      {"12 34\n5", 0, "12 34"},
      {"12\r34\r\n", 0, "12"},
      {longLine + "\r\n", 40, longLine.substr(0, Excerpt::kWidth + 1)},
      {std::string(Excerpt::kWidth, '7') + "\r\n", 2, std::string(Excerpt::kWidth, '7')},
      // A token is never cut by a line end inside it: the excerpt shows it.
      {"\r\n12", 1, "\r"},
  };
  std::vector<uint8_t> ring;
  static const std::vector<uint8_t> filler(kSize, '5');
  for (const uint64_t lead : {uint64_t{0}, kSize - 1, kSize - 64, kSize - 65}) {
    for (const auto& c : cases) {
      for (const bool byByte : {false, true}) {
        SCOPED_TRACE(testing::Message() << "lead " << lead << ", " << c.kept.size() << " kept"
                                        << (byByte ? ", byte by byte" : ""));
        KeptBytes kept(ring);
        kept.restart();
        kept.append(filler.data(), static_cast<uint32_t>(lead));
        LineWatches watches;
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.text.data());
        if (!byByte) kept.append(bytes, static_cast<uint32_t>(c.text.size()));
        const uint32_t key = watches.watch(kept, lead, c.caret, lead > 0);
        for (size_t at = 0; byByte && at < c.text.size(); ++at) {
          kept.append(bytes + at, 1);
          watches.feed(kept);
        }
        EXPECT_FALSE(watches.anyComing());
        const Excerpt e = watches.take(key);
        EXPECT_EQ(e.bytes, c.kept);
        EXPECT_EQ(e.caret, c.caret);
        EXPECT_EQ(e.lead, lead > 0);
        EXPECT_EQ(watches.take(key).bytes, "");  // taken once
      }
    }
  }
}

// A new reading ends the lines still coming; a dropped line is gone.
TEST(LineWatches, ANewReadingEndsTheLinesComing) {
  std::vector<uint8_t> ring;
  KeptBytes kept(ring);
  kept.restart();
  LineWatches watches;
  kept.append(reinterpret_cast<const uint8_t*>("12 3"), 4);
  const uint32_t first = watches.watch(kept, 0, 0, false);
  const uint32_t second = watches.watch(kept, 3, 0, true);
  EXPECT_TRUE(watches.anyComing());
  watches.drop(second);
  watches.endAll();
  EXPECT_FALSE(watches.anyComing());
  kept.append(reinterpret_cast<const uint8_t*>("4 5\r\n"), 5);
  watches.feed(kept);
  EXPECT_EQ(watches.take(first).bytes, "12 3");
  EXPECT_EQ(watches.take(second).bytes, "");
}

}  // namespace
}  // namespace pexolin
