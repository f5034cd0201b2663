/*
 * Tests how an answer's path is derived, how a stored answer is compared and how bytes are shown
 * in a FAIL line. The path and display rules are checked by direct calls, the comparison through
 * real files in temporary directories.
 */
#include "batch/check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "testing/binary_run.h"

namespace pexolin::batch {
namespace {

TEST(Check, AnswerLiesBesideTheInput) {
  EXPECT_EQ(answerPath("dir/ring.in"), "dir/ring.out");
  // Only the last ".in" is taken off, and only at the very end of the path. A path that is nothing
  // but ".in" keeps it.
  EXPECT_EQ(answerPath("ring.in.in"), "ring.in.out");
  EXPECT_EQ(answerPath("ring"), "ring.out");
  EXPECT_EQ(answerPath("dir.in/ring"), "dir.in/ring.out");
  EXPECT_EQ(answerPath(".in"), ".in.out");
}

TEST(Check, ComparesEveryByte) {
  const std::string kStop = "Runtime error 201 at 0001:000C.\r\n";
  const struct {
    const char* name;
    // An empty string still writes a file, which is expected as "". Only nullopt leads to the "no
    // DIR/x.out" text.
    std::optional<std::string> stored;  // nothing: no answer file
    std::string found;
    bool good;
    std::string text;
  } cases[] = {
      {"equal", "7\r\n", "7\r\n", true, "ok"},
      {"a stop stored as its message", kStop, kStop, true, "ok"},
      {"another answer", "8\r\n", "7\r\n", false, "FAIL expected 8, found 7"},
      {"LF alone", "7\n", "7\r\n", false, "FAIL expected \"7\\n\", found 7"},
      {"no line end", "7", "7\r\n", false, "FAIL expected \"7\", found 7"},
      {"a second line", "7\r\n7\r\n", "7\r\n", false, "FAIL expected \"7\\r\\n7\\r\\n\", found 7"},
      {"empty", "", "NU\r\n", false, "FAIL expected \"\", found NU"},
      {"answer where a stop was found", "7\r\n", kStop, false,
       "FAIL expected 7, found Runtime error 201 at 0001:000C."},
      {"missing", std::nullopt, "7\r\n", false, "FAIL no DIR/x.out, found 7"},
  };
  for (const auto& c : cases) {
    // A new directory for each case keeps an earlier x.out from being found by the "missing" case.
    TempDir dir;
    if (c.stored) writeFile(dir.file("x.out"), *c.stored);
    const FileRecord record = checkAgainstAnswer(dir.file("x.in"), c.found);
    std::string text = record.text;
    // The directory's path is put as DIR, so that the table can hold fixed texts.
    if (const size_t at = text.find(dir.path()); at != std::string::npos) {
      text.replace(at, dir.path().size(), "DIR");
    }
    EXPECT_EQ(record.good, c.good) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
  }
}

TEST(Check, AnUnreadableAnswerIsAFailure) {
  TempDir dir;
  // A directory can be opened for reading but not read, so this reaches the read error rather than
  // the missing file.
  ASSERT_EQ(mkdir(dir.file("x.out").c_str(), 0755), 0);
  const FileRecord record = checkAgainstAnswer(dir.file("x.in"), "7\r\n");
  EXPECT_FALSE(record.good);
  EXPECT_EQ(record.text, "FAIL cannot read " + dir.file("x.out") + ": Is a directory, found 7");
}

TEST(Check, LongAnswersAreShownCut) {
  EXPECT_EQ(showBytes(std::string(100, 'a') + "\r\n"), std::string(100, 'a'));
  // The cut counts bytes before escaping. The line of 100 above is shown whole because it is
  // printable and ends in CR LF.
  EXPECT_EQ(showBytes(std::string(70, 'a')), "\"" + std::string(64, 'a') + "\"...");
  EXPECT_EQ(showBytes(std::string("\x1a\xff\"\\\t", 5)), "\"\\x1A\\xFF\\\"\\\\\\t\"");
  EXPECT_EQ(showBytes("\r\n"), "");
}

}  // namespace
}  // namespace pexolin::batch
