#include "explain/stop_lookup.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/stop_trap.h"

namespace pexolin {
namespace {

TEST(StopLookup, ExplainsKnownLocationsOnly) {
  const std::string text = explainStop(Stopped{201, Site::CompletionNode});
  // A search with rfind from position 0 can match only at the start, so this pins the first line.
  EXPECT_EQ(text.rfind("Runtime error 201 at 0001:0010.\n", 0), 0u) << text;
  EXPECT_NE(text.find("0..100"), std::string::npos) << text;
  // Segment 0009 has no text to look up, so the result is empty, without even the message line.
  EXPECT_EQ(explainStop(Stopped{201, static_cast<Site>(0x0009'0001)}), "");
  // A statement that reads tokens can fail by its read as well: then the
  // advice is about the file, not the tokens.
  const std::string read = explainStop(Stopped{162, Site::LoadHeader});
  EXPECT_NE(read.find("input/output error"), std::string::npos) << read;
  EXPECT_NE(read.find("device"), std::string::npos) << read;
  EXPECT_EQ(read.find("numbers"), std::string::npos) << read;
  EXPECT_NE(explainStop(Stopped{106, Site::LoadHeader}).find("numbers only"), std::string::npos);
}

}  // namespace
}  // namespace pexolin
