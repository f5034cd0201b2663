/*
 * Pins the exact text of stop messages, the forms the parser takes or refuses, and the two inline
 * checks that raise stops. Fixed examples cover single cases, and a round trip over kCheckSites
 * ties the formatter and the parser to each other.
 */
#include "host/stop.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pexolin {
namespace {

TEST(Stop, MessageHasThreeDigitsAndTheLocation) {
  const struct {
    uint8_t number;
    Site site;
    const char* message;
  } cases[] = {
      {2, Site::LoadOpen, "Runtime error 002 at 0001:0001.\r\n"},
      {5, Site::ResultCreate, "Runtime error 005 at 0005:0001.\r\n"},
      {21, Site::LoadHeader, "Runtime error 021 at 0001:0004.\r\n"},
      {106, Site::LoadEdgeLine, "Runtime error 106 at 0001:000B.\r\n"},
      {201, Site::LoadFrom, "Runtime error 201 at 0001:0007.\r\n"},
      {255, Site::ChargePairFrom, "Runtime error 255 at 0004:000B.\r\n"},
  };
  for (const auto& c : cases) {
    char out[kStopMessageLength];
    const uint32_t length = formatStopMessage(Stopped{c.number, c.site}, out);
    // The formatter writes no terminating zero, so the string is built from the returned length.
    EXPECT_EQ(std::string(out, length), c.message);
  }
}

TEST(Stop, ReadsTheNumberAndTheLocation) {
  const struct {
    const char* number;
    const char* location;
    std::optional<Stopped> stop;
  } cases[] = {
      {"201", "0001:000C", Stopped{201, Site::LoadMarkFrom}},
      {"2", "0001:0001.", Stopped{2, Site::LoadOpen}},
      {"201", "0004:000b", Stopped{201, Site::ChargePairFrom}},
      {"0", "0001:0001", std::nullopt},
      {"256", "0001:0001", std::nullopt},
      {"20x", "0001:0001", std::nullopt},
      {"201", "1:C", std::nullopt},
      {"201", "0001-000C", std::nullopt},
      {"201", "0001:000G", std::nullopt},
      {"", "0001:0001", std::nullopt},
  };
  // The refused rows each break one rule: 0 and 256 lie just outside 1..255, "20x" has a valid
  // prefix only, "1:C" is too short, and "0001-000C" has the right length but no colon. The row
  // with "000b" shows that lower case is read too.
  for (const auto& c : cases) {
    EXPECT_EQ(parseStop(c.number, c.location), c.stop) << c.number << " " << c.location;
  }
  EXPECT_EQ(parseStopMessage("Runtime error 201 at 0001:000C.\r\n"),
            (Stopped{201, Site::LoadMarkFrom}));
  // Here the word "at" is left out; the next case differs only in the capital E, as the fixed
  // words are matched exactly.
  EXPECT_EQ(parseStopMessage("Runtime error 201 0001:000C."), std::nullopt);
  EXPECT_EQ(parseStopMessage("Runtime Error 201 at 0001:000C."), std::nullopt);
}

// Every message pexolin can print reads back as the stop it was formed from.
TEST(Stop, MessageReadsBackAsItsStop) {
  for (const CheckSite& c : kCheckSites) {
    // 1 and 255 are the ends of the permitted numbers; 1 also needs two leading zeros, which must
    // read back as the same value.
    for (const uint8_t number : {uint8_t{1}, kBadNumber, kRangeError, uint8_t{255}}) {
      const Stopped stop{number, c.site};
      char out[kStopMessageLength];
      // Both arguments are evaluated before the string copies from `out`, so the buffer is filled
      // by then.
      const std::string message(out, formatStopMessage(stop, out));
      EXPECT_EQ(parseStopMessage(message), stop) << message;
      char location[kLocationLength];
      formatLocation(c.site, location);
      // The 4 is the length of " at ", which puts the substring on the first digit of the
      // location.
      EXPECT_EQ(message.substr(message.find(" at ") + 4, kLocationLength),
                std::string(location, kLocationLength));
    }
  }
}

TEST(Stop, RangeCheckIsInclusive) {
  // Each value is paired with whether it must pass 1..100.
  const struct {
    int32_t value;
    bool passes;
  } cases[] = {{0, false}, {1, true}, {100, true}, {101, false}, {INT32_MIN, false}};
  for (const auto& c : cases) {
    // Set only in the handler, so a checkRange that returns normally leaves it false and counts as
    // a pass.
    bool stopped = false;
    try {
      checkRange(c.value, 1, 100, Site::LoadMarkFrom);
    } catch (const Stopped& stop) {
      stopped = true;
      EXPECT_EQ(stop, (Stopped{201, Site::LoadMarkFrom}));
    }
    EXPECT_EQ(!stopped, c.passes) << c.value;
  }
}

TEST(Stop, StatusCheckStopsWithTheStatus) {
  EXPECT_NO_THROW(checkStatus(0, Site::LoadHeader));
  try {
    checkStatus(162, Site::ChargeEdgeLine);
    // Reached only if checkStatus returned; without it a missing throw would let the test pass.
    FAIL() << "no stop";
  } catch (const Stopped& stop) {
    EXPECT_EQ(stop, (Stopped{162, Site::ChargeEdgeLine}));
  }
}

}  // namespace
}  // namespace pexolin
