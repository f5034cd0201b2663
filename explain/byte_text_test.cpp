#include "explain/byte_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "host/shown_path.h"

namespace pexolin {
namespace {

TEST(ByteText, Utf8KeepsWellFormedSequencesAndTakesOtherBytesAsLatin1) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"12 $1f", "12 $1f"},
      {"\xC3\xA9", "\xC3\xA9"},  // é, well formed
      {"\xE9", "\xC3\xA9"},      // a lone Latin-1 é
      {"\xEF\xBB\xBF"
       "3",
       "\xEF\xBB\xBF"
       "3"},                                                     // the byte-order mark is U+FEFF
      {"\xC0\x80", "\xC3\x80\xC2\x80"},                          // overlong NUL
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},              // a surrogate
      {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},  // above U+10FFFF
      {"\xE2\x82", "\xC3\xA2\xC2\x82"},                          // cut short by the end
      {"\xFF", "\xC3\xBF"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8FromBytes(c.bytes), c.text) << escapedBytes(c.bytes);
}

TEST(ByteText, EveryByteStringBecomesAJsonString) {
  // JSON refuses invalid UTF-8 by throwing; every single byte and every pair
  // of bytes must pass.
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const std::string bytes{static_cast<char>(a), static_cast<char>(b)};
      const std::string json = nlohmann::json(utf8FromBytes(bytes)).dump();
      ASSERT_EQ(nlohmann::json::parse(json).get<std::string>(), utf8FromBytes(bytes));
    }
  }
  EXPECT_EQ(nlohmann::json(utf8FromBytes("\x1A\xE9")).dump(), "\"\\u001a\xC3\xA9\"");
}

TEST(ByteText, AlignedFormKeepsOneCharacterPerByte) {
  EXPECT_EQ(caretAlignedBytes("1\t2\x1A\xEF"), "1 2??");
}

}  // namespace
}  // namespace pexolin
