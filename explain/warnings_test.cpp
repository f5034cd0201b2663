#include "explain/warnings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "network/input_file.h"
#include "testing/memory_file_system.h"

namespace pexolin {
namespace {

std::vector<Warning> warningsFor(const std::string& input) {
  MemoryFileSystem files;
  files.files[kInputFileName] = input;
  return findWarnings(explain(files, "in"));
}

const std::string k33Zeros(33, '0');
const std::string k32Zeros(32, '0');

// Each kind of warning, the line it names, and look-alikes that must not
// give it.
TEST(Warnings, EachKindNamesItsLine) {
  const struct {
    const char* name;
    std::string input;
    const char* kind;
    bool found;
    std::optional<uint32_t> line;
  } cases[] = {
      {"LF line ends", "2 1\n1 2 3 4\n", "lf-line-ends", true, 1},
      {"one line ending in LF alone", "3 2\r\n1 2 9 5\r\n2 3 2 5\n", "lf-line-ends", true, 3},
      {"LF only after the edge lines", "3 1\r\n1 2 3 4\r\nnotes\n", "lf-line-ends", false, {}},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "3 0\r\n",
       "byte-order-mark", true, 1},
      {"Ctrl-Z inside the edge lines",
       "3 2\r\n1 2 9 5\r\n\x1A"
       "2 3 2 5\r\n",
       "end-mark", true, 3},
      {"Ctrl-Z after the edge lines", "3 1\r\n1 2 9 5\r\n\x1A", "end-mark", false, {}},
      // Past the last line: the warning names the last line, which it ends after.
      {"a missing edge line", "3 2\r\n1 2 9 5\r\n", "early-end", true, 2},
      {"an empty file", "", "early-end", true, 1},
      {"a complete file without a final line end", "3 1\r\n1 2 9 5", "early-end", false, {}},
      {"edge lines beyond the count", "3 1\r\n1 2 3 4\r\n2 3 1 1\r\n1 3 $1 -1\r\n", "trailing-data",
       true, 3},
      {"notes beyond the count", "3 1\r\n1 2 3 4\r\nsee 2 3 1 1\r\n", "trailing-data", false, {}},
      {"a run of 33 bytes", "3 1\r\n1 2 " + k33Zeros + " 5\r\n", "long-token", true, 2},
      {"a run of 32 bytes", "3 1\r\n1 2 " + k32Zeros + " 5\r\n", "long-token", false, {}},
      {"a hexadecimal cost", "3 1\r\n1 2 -$10 5\r\n", "hex-number", true, 2},
      {"a dollar inside a word", "3 1\r\n1 2 3 4 x$1\r\n", "hex-number", false, {}},
      {"a self-loop", "3 1\r\n2 2 1 1\r\n", "self-loop", true, 2},
      {"a repeated pair, reversed", "3 2\r\n1 2 1 1\r\n2 1 3 3\r\n", "repeated-pair", true, 3},
      {"a node above the count", "2 1\r\n1 3 0 0\r\n", "node-above-count", true, 2},
      {"groups left apart", "3 2\r\n4 1 0 0\r\n4 1 0 0\r\n", "not-connected", true, {}},
      {"connected through the count", "3 2\r\n1 2 0 0\r\n2 3 0 0\r\n", "not-connected", false, {}},
  };
  for (const auto& c : cases) {
    const std::vector<Warning> warnings = warningsFor(c.input);
    const auto found = std::find_if(warnings.begin(), warnings.end(),
                                    [&](const Warning& w) { return w.kind == c.kind; });
    EXPECT_EQ(found != warnings.end(), c.found) << c.name;
    if (found == warnings.end()) continue;
    EXPECT_EQ(found->line, c.line) << c.name;
    EXPECT_FALSE(found->message.empty()) << c.name;
  }
}

TEST(Warnings, TrailingLinesAreCountedAndTheCountSuggested) {
  const std::vector<Warning> warnings = warningsFor("3 1\r\n1 2 3 4\r\n2 3 1 1\r\n1 3 1 1\r\n");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].message.find("2 lines"), std::string::npos) << warnings[0].message;
  EXPECT_NE(warnings[0].message.find("would be 3"), std::string::npos) << warnings[0].message;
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
    const auto lf = std::find_if(warnings.begin(), warnings.end(),
                                 [](const Warning& w) { return w.kind == "lf-line-ends"; });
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
    EXPECT_EQ(warnings[0].kind, c.kind) << c.name;
    // The false warning of an empty file must not come with it.
    for (const Warning& w : warnings) EXPECT_NE(w.kind, "early-end") << c.name;
  }
}

TEST(Warnings, AWellFormedFileHasNone) {
  EXPECT_TRUE(warningsFor("3 2\r\n1 2 9 5 the rest is ignored\r\n2 3 2 5\r\n").empty());
}

}  // namespace
}  // namespace pexolin
