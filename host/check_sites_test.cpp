#include "host/check_sites.h"

#include <gtest/gtest.h>

namespace pexolin {
namespace {

// A site missing from the table would leave pexolin-explain without its
// words, and one listed twice would give it two meanings.
TEST(CheckSites, EachSiteHasOneRowInOrder) {
  for (size_t k = 1; k < std::size(kCheckSites); ++k) {
    EXPECT_LT(static_cast<uint32_t>(kCheckSites[k - 1].site),
              static_cast<uint32_t>(kCheckSites[k].site))
        << "row " << k;
  }
  EXPECT_EQ(findCheckSite(static_cast<Site>(0x0009'0001)), nullptr);
}

TEST(CheckSites, EveryRangeHoldsSomeValue) {
  for (const CheckSite& c : kCheckSites) {
    if (c.check == Check::FileStatus || c.check == Check::Statement) continue;
    EXPECT_LE(c.range.lo, c.range.hi) << std::hex << static_cast<uint32_t>(c.site);
  }
}

// The segment of a site names its phase: the load's and the charging's
// sites belong to their readings.
TEST(CheckSites, TheReadingsSitesLieInTheirSegments) {
  for (const CheckSite& c : kCheckSites) {
    const uint32_t segment = static_cast<uint32_t>(c.site) >> 16;
    if (segment == 1) EXPECT_EQ(c.reading, Reading::Load);
    if (segment == 4) EXPECT_EQ(c.reading, Reading::Charge);
    if (c.part != Part::None) EXPECT_TRUE(segment == 1 || segment == 4);
  }
}

}  // namespace
}  // namespace pexolin
