#include "explain/warnings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "network/input_file.h"
#include "testing/memory_file_system.h"

namespace pexolin {
namespace {

// The bytes are stored under kInputFileName, whatever path explain is given; "in" is the path the
// messages quote in their commands.
std::vector<Warning> warningsFor(const std::string& input) {
  MemoryFileSystem files;
  files.files[kInputFileName] = input;
  return findWarnings(explain(files, "in"));
}

// 33 bytes are one more than a token can hold, so the run is cut and reported; 32 bytes still fit.
// The two rows that use them pin both sides of that limit.
const std::string k33Zeros(33, '0');
const std::string k32Zeros(32, '0');

// Each kind of warning, the line it names, and look-alikes that must not
// give it.
const std::string kUtf16LeLf("3\0 \0000\0\n\0", 8);
// The length is passed because the text holds zero bytes, at which a plain C string would end. An
// octal escape takes at most three digits, so "\0003" is a zero byte followed by the character 3.
const std::string kUtf16BeCrLf("\0003\0 \0002\0\r\0\n", 10);

// Each kind of warning, the place it names, and look-alikes that must not
// give it.
TEST(Warnings, EachKindNamesItsPlace) {
  const struct {
    const char* name;
    std::string input;
    const char* kind;
    bool found;
    std::optional<TextPosition> place;
  } cases[] = {
      {"LF line ends", "2 1\n1 2 3 4\n", "lf-line-ends", true, TextPosition{1, 4}},
      {"one line ending in LF alone", "3 2\r\n1 2 9 5\r\n2 3 2 5\n", "lf-line-ends", true,
       TextPosition{3, 8}},
      {"LF only after the edge lines", "3 1\r\n1 2 3 4\r\nnotes\n", "lf-line-ends", false, {}},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "3 0\r\n",
       "byte-order-mark", true, TextPosition{1, 1}},
      {"UTF-16 with its mark", "\xFF\xFE" + kUtf16LeLf, "utf-16", true, TextPosition{1, 1}},
      {"UTF-16 big-endian", kUtf16BeCrLf, "utf-16", true, TextPosition{1, 1}},
      {"UTF-16 is no LF file", kUtf16LeLf, "lf-line-ends", false, {}},
      {"a zero byte or two", std::string("3 0\r\n\0\0", 7), "utf-16", false, {}},
      {"Ctrl-Z inside the edge lines",
       "3 2\r\n1 2 9 5\r\n\x1A"
       "2 3 2 5\r\n",
       "end-mark", true, TextPosition{3, 1}},
      {"Ctrl-Z after the edge lines", "3 1\r\n1 2 9 5\r\n\x1A", "end-mark", false, {}},
      // Past the last line: the place is the end of the last line.
      {"a missing edge line", "3 2\r\n1 2 9 5\r\n", "early-end", true, TextPosition{2, 8}},
      {"an empty file", "", "early-end", true, TextPosition{1, 1}},
      {"a complete file without a final line end", "3 1\r\n1 2 9 5", "early-end", false, {}},
      {"edge lines beyond the count", "3 1\r\n1 2 3 4\r\n2 3 1 1\r\n1 3 $1 -1\r\n", "trailing-data",
       true, TextPosition{3, 1}},
      {"notes beyond the count", "3 1\r\n1 2 3 4\r\nsee 2 3 1 1\r\n", "trailing-data", false, {}},
      {"a run of 33 bytes", "3 1\r\n1 2 " + k33Zeros + " 5\r\n", "long-token", true,
       TextPosition{2, 5}},
      {"a run of 32 bytes", "3 1\r\n1 2 " + k32Zeros + " 5\r\n", "long-token", false, {}},
      {"a hexadecimal cost", "3 1\r\n1 2 -$10 5\r\n", "hex-number", true, TextPosition{2, 5}},
      {"a dollar inside a word", "3 1\r\n1 2 3 4 x$1\r\n", "hex-number", false, {}},
      {"an edge line of three numbers", "3 2\r\n1 2 9\r\n2 3 2 5\r\n1 3 4 4\r\n", "short-line",
       true, TextPosition{2, 1}},
      {"a header of one number", "3\r\n1\r\n1 2 9 5\r\n", "short-line", true, TextPosition{1, 1}},
      {"an empty line between edge lines",
       "3 2\r\n1 2 9 5\r\n\r\n 2 3 2 5\r\n",
       "short-line",
       false,
       {}},
      {"numbers over LF line ends", "2 1\n1 2 3 4\n", "short-line", false, {}},
      {"a self-loop", "3 1\r\n2 2 1 1\r\n", "self-loop", true, TextPosition{2, 1}},
      {"a repeated pair, reversed", "3 2\r\n1 2 1 1\r\n2 1 3 3\r\n", "repeated-pair", true,
       TextPosition{3, 1}},
      {"a node above the count", "2 1\r\n1 3 0 0\r\n", "node-above-count", true,
       TextPosition{2, 1}},
      {"groups left apart", "3 2\r\n4 1 0 0\r\n4 1 0 0\r\n", "not-connected", true, {}},
      {"connected through the count", "3 2\r\n1 2 0 0\r\n2 3 0 0\r\n", "not-connected", false, {}},
  };
  for (const auto& c : cases) {
    const std::vector<Warning> warnings = warningsFor(c.input);
    const auto found = std::find_if(warnings.begin(), warnings.end(), [&](const Warning& w) {
      return kindName(w.kind) == std::string_view(c.kind);
    });
    EXPECT_EQ(found != warnings.end(), c.found) << c.name;
    if (found == warnings.end()) continue;
    EXPECT_EQ(found->place, c.place) << c.name;
    EXPECT_FALSE(found->message.empty()) << c.name;
  }
}

// A sentence counts lines one way only: edge lines (as the header counts
// them) or the file's lines (as an editor and the place before it count).
TEST(Warnings, ASentenceNumbersLinesOneWay) {
  // Whether `sentence` numbers a line as an edge line, or as a file's line.
  const auto numbers = [](const std::string& sentence, bool edge) {
    for (size_t at = 0; (at = sentence.find("line ", at)) != std::string::npos; ++at) {
      if (at + 5 >= sentence.size() || sentence[at + 5] < '0' || sentence[at + 5] > '9') continue;
      const bool edgeLine = at >= 5 && sentence.compare(at - 4, 4, "dge ") == 0;
      if (edgeLine == edge) return true;
    }
    return false;
  };
  for (const std::string input : {
           "3 2\r\n1 2 1 1\r\n2 1 3 3\r\n",           // a repeated pair
           "3 2\r\n1 2 9\r\n2 3 2 5\r\n1 3 4 4\r\n",  // a short line
           "3 1\r\n2 2 1 1\r\n",                      // a self-loop
           "2 1\r\n1 3 0 0\r\n",                      // a node above the count
       }) {
    const std::vector<Warning> warnings = warningsFor(input);
    ASSERT_FALSE(warnings.empty()) << input;
    for (const Warning& w : warnings) {
      std::istringstream sentences(w.message);
      for (std::string sentence; std::getline(sentences, sentence, '.');) {
        EXPECT_FALSE(numbers(sentence, true) && numbers(sentence, false)) << w.message;
      }
    }
  }
}

// The warning that explains a stop or makes a normal total wrong comes
// first, marked as the cause; on a stop, only one.
TEST(Warnings, TheCauseComesFirst) {
  const struct {
    const char* name;
    std::string input;
    const char* cause;  // nullptr: none
  } cases[] = {
      {"LF line ends, stopping", "3 2\n1 2 9 5\n2 3 2 5\n", "lf-line-ends"},
      {"LF line ends, no edge line", "3 0\n", "lf-line-ends"},
      {"a short line, stopping", "3 3\r\n1 2 9\r\n2 3 2 5\r\n1 3 4 4\r\n", "short-line"},
      {"a short line, a wrong total", "3 2\r\n1 2 9\r\n2 3 2 5\r\n1 3 4 4\r\n", "short-line"},
      {"a missing line", "3 2\r\n1 2 9 5\r\n", "early-end"},
      {"a Ctrl-Z", "3 2\r\n1 2 9 5\r\n\x1A", "end-mark"},
      {"a byte-order mark",
       "\xEF\xBB\xBF"
       "3 0\r\n",
       "byte-order-mark"},
      {"UTF-16", "\xFF\xFE" + kUtf16LeLf, "utf-16"},
      {"a node 0 the user wrote", "3 1\r\n0 1 0 0\r\n1 2 3 4\n", nullptr},
      {"a harmless hexadecimal number", "3 1\r\n1 2 $10 5\r\n", nullptr},
  };
  for (const auto& c : cases) {
    const std::vector<Warning> warnings = warningsFor(c.input);
    const auto causes =
        std::count_if(warnings.begin(), warnings.end(), [](const Warning& w) { return w.cause; });
    if (c.cause == nullptr) {
      EXPECT_EQ(causes, 0) << c.name;
      continue;
    }
    ASSERT_FALSE(warnings.empty()) << c.name;
    EXPECT_STREQ(kindName(warnings[0].kind), c.cause) << c.name;
    EXPECT_TRUE(warnings[0].cause) << c.name;
  }
}

TEST(Warnings, TrailingLinesAreCountedAndTheCountSuggested) {
  // The header counts 1 edge line and 2 more follow it, so the message must speak of 2 lines and
  // suggest a count of 1 + 2 = 3.
  const std::vector<Warning> warnings = warningsFor("3 1\r\n1 2 3 4\r\n2 3 1 1\r\n1 3 1 1\r\n");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].message.find("2 lines"), std::string::npos) << warnings[0].message;
  EXPECT_NE(warnings[0].message.find("would be 3"), std::string::npos) << warnings[0].message;
}

// Only what the load's reading read is looked at: in a long file, the lines
// counted are a least number.
TEST(Warnings, TrailingLinesOfALongFileAreALeastCount) {
  // Each added line is 9 bytes, and they go on until the input has at least 300000, more than the
  // load's reading takes in.
  std::string input = "3 1\r\n1 2 3 4\r\n";
  while (input.size() < 300000) input += "2 3 1 1\r\n";
  const std::vector<Warning> warnings = warningsFor(input);
  ASSERT_EQ(warnings.size(), 1u);
  // rfind with position 0 can match only at the start, so this is a prefix test: it gives 0 on a
  // match and npos otherwise.
  EXPECT_EQ(warnings[0].message.rfind("At least ", 0), 0u) << warnings[0].message;
  // The short file is read whole, so its count is exact and the message opens with the number
  // itself.
  EXPECT_EQ(warningsFor("3 1\r\n1 2 3 4\r\n2 3 1 1\r\n")[0].message.rfind("1 line", 0), 0u);
}

// The suggested conversion names the file as one shell word, whatever its
// name holds, and never as an option.
TEST(Warnings, TheSuggestedCommandQuotesThePath) {
  const struct {
    std::string path;
    std::string word;
  } cases[] = {
      {"in", "'in'"},
      {"my file.in", "'my file.in'"},
      {"it's; rm x", "'it'\\''s; rm x'"},
      {"-n.in", "'./-n.in'"},
  };
  for (const auto& c : cases) {
    MemoryFileSystem files;
    const std::string input = "2 1\n1 2 3 4\n";
    files.files[kInputFileName] = input;
    const std::vector<Warning> warnings = findWarnings(explain(files, c.path));
    const auto lf = std::find_if(warnings.begin(), warnings.end(), [](const Warning& w) {
      return w.kind == WarningKind::LfLineEnds;
    });
    ASSERT_NE(lf, warnings.end()) << c.path;
    EXPECT_NE(lf->message.find("'s/\\r*$/\\r/' " + c.word), std::string::npos) << lf->message;
  }
}

// pexolin charges from its second reading: one that found other bytes, or
// none, is said first of all.
TEST(Warnings, ASecondReadingOfOtherBytesIsWarnedAbout) {
  const struct {
    const char* name;
    std::string later;
    const char* kind;
  } cases[] = {
      {"read once only", "", "not-read-twice"},
      {"changed", "3 2\r\n1 2 9 5\r\n2 3 2 6\r\n", "changed-between-readings"},
      {"the same", "3 2\r\n1 2 9 5\r\n2 3 2 5\r\n", nullptr},
  };
  for (const auto& c : cases) {
    MemoryFileSystem files;
    files.files[kInputFileName] = "3 2\r\n1 2 9 5\r\n2 3 2 5\r\n";
    files.laterContents[kInputFileName] = {c.later};
    const std::vector<Warning> warnings = findWarnings(explain(files, "in"));
    if (c.kind == nullptr) {
      EXPECT_TRUE(warnings.empty()) << c.name;
      continue;
    }
    ASSERT_FALSE(warnings.empty()) << c.name;
    EXPECT_STREQ(kindName(warnings[0].kind), c.kind) << c.name;
    // The false warning of an empty file must not come with it.
    for (const Warning& w : warnings) EXPECT_NE(w.kind, WarningKind::EarlyEnd) << c.name;
  }
}

TEST(Warnings, AWellFormedFileHasNone) {
  // Words after an edge line's fourth number are skipped by the reader, and must not count as a
  // fault.
  EXPECT_TRUE(warningsFor("3 2\r\n1 2 9 5 the rest is ignored\r\n2 3 2 5\r\n").empty());
}

}  // namespace
}  // namespace pexolin

namespace pexolin {
namespace {

// A row out of place would give a kind another kind's name and rules.
TEST(WarningKinds, EachKindHasItsOwnRowAndName) {
  std::set<std::string_view> names;
  for (uint8_t k = 0; k <= static_cast<uint8_t>(WarningKind::NotConnected); ++k) {
    const auto kind = static_cast<WarningKind>(k);
    EXPECT_EQ(infoOf(kind).kind, kind);
    EXPECT_TRUE(names.insert(kindName(kind)).second) << kindName(kind);
  }
}

}  // namespace
}  // namespace pexolin
