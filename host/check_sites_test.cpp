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

// The values each check lets pass, written out as the input format and the
// tables give them: a range changed by mistake in the table changes what
// pexolin accepts.
TEST(CheckSites, EachCheckPassesTheValuesOfItsField) {
  const struct {
    Site site;
    int32_t lo;
    int32_t hi;
  } cases[] = {
      {Site::LoadNodeCount, 0, 65535},
      {Site::LoadEdgeCount, 0, 65535},
      {Site::LoadEdgeBound, -32768, 32767},
      {Site::LoadSlot, 1, 5000},
      {Site::LoadFrom, 0, 255},
      {Site::LoadTo, 0, 255},
      {Site::LoadSelectedCost, -32768, 32767},
      {Site::LoadUnselectedCost, -32768, 32767},
      {Site::LoadMarkFrom, 1, 100},
      {Site::LoadMarkTo, 1, 100},
      {Site::LoadNodeBound, -32768, 32767},
      {Site::CompletionNode, 1, 100},
      {Site::CompletionSlot, 1, 5000},
      {Site::OrderSlots, 0, 5000},
      {Site::SelectSlots, 0, 5000},
      {Site::SelectLabel, 1, 100},
      {Site::SelectFrom, 1, 100},
      {Site::SelectTo, 1, 100},
      {Site::SelectNegativeFrom, 1, 100},
      {Site::SelectNegativeTo, 1, 100},
      {Site::ChargeNodeCount, 0, 65535},
      {Site::ChargeEdgeCount, 0, 65535},
      {Site::ChargeFrom, 0, 65535},
      {Site::ChargeTo, 0, 65535},
      {Site::ChargeSelectedCost, -32768, 32767},
      {Site::ChargeUnselectedCost, -32768, 32767},
      {Site::ChargePairTo, 1, 100},
      {Site::ChargePairFrom, 1, 100},
  };
  size_t ranged = 0;
  for (const auto& c : cases) {
    const Range range = rangeOf(c.site);
    EXPECT_EQ(range.lo, c.lo) << std::hex << static_cast<uint32_t>(c.site);
    EXPECT_EQ(range.hi, c.hi) << std::hex << static_cast<uint32_t>(c.site);
  }
  // Every site with a range is in the list above.
  for (const CheckSite& c : kCheckSites) {
    if (c.check != Check::FileStatus && c.check != Check::Statement) ++ranged;
  }
  EXPECT_EQ(ranged, std::size(cases));
}

// The segment of a site names its phase: the load's and the charging's
// sites belong to their readings.
TEST(CheckSites, TheReadingsSitesLieInTheirSegments) {
  for (const CheckSite& c : kCheckSites) {
    const uint32_t segment = static_cast<uint32_t>(c.site) >> 16;
    if (segment == 1) {
      EXPECT_EQ(c.reading, Reading::Load);
    }
    if (segment == 4) {
      EXPECT_EQ(c.reading, Reading::Charge);
    }
    if (c.part != Part::None) {
      EXPECT_TRUE(segment == 1 || segment == 4);
    }
  }
}

// Each field is checked once as each reading reads it, at the site that
// names it; the nodes' second checks, once the line is read, are another kind.
TEST(CheckSites, EachFieldHasOneCheckAsItIsRead) {
  const struct {
    Reading reading;
    Field field;
    Site site;
  } cases[] = {
      {Reading::Load, Field::NodeCount, Site::LoadNodeCount},
      {Reading::Load, Field::EdgeCount, Site::LoadEdgeCount},
      {Reading::Load, Field::From, Site::LoadFrom},
      {Reading::Load, Field::UnselectedCost, Site::LoadUnselectedCost},
      {Reading::Charge, Field::To, Site::ChargeTo},
      {Reading::Charge, Field::SelectedCost, Site::ChargeSelectedCost},
  };
  for (const auto& c : cases) {
    const CheckSite* check = valueCheckOf(c.reading, c.field);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->site, c.site);
  }
}

}  // namespace
}  // namespace pexolin
