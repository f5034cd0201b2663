/*
 * Checks how lists are split into paths, which errors they give and what an error leaves behind.
 * Most tests write a list into a temporary directory, read it with addListOf and compare the whole
 * FileList through the `paths` helper. One puts a list in place of standard input, which has to be
 * restored afterwards for the rest of the process.
 */
#include "batch/file_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "testing/binary_run.h"

namespace pexolin::batch {
namespace {

// Each path is copied as a C string, so the comparison also depends on the NUL that ends each one
// in the block.
std::vector<std::string> paths(const FileList& list) {
  std::vector<std::string> all;
  for (size_t i = 0; i < list.size(); ++i) all.emplace_back(list.path(i));
  return all;
}

TEST(FileList, ListPathsFollowThePathsBeforeThem) {
  const struct {
    const char* name;
    bool nulSeparated;
    std::string text;
    std::vector<std::string> paths;
  } cases[] = {
      {"LF ends", false, "b.in\nc.in\n", {"a.in", "b.in", "c.in"}},
      {"no LF at the end", false, "b.in\nc.in", {"a.in", "b.in", "c.in"}},
      {"empty lines are skipped", false, "\n\nb.in\n\n", {"a.in", "b.in"}},
      {"CR LF ends", false, "b.in\r\nc.in\r\n\r\n", {"a.in", "b.in", "c.in"}},
      {"a CR inside belongs to the name", false, "b\r.in\n", {"a.in", "b\r.in"}},
      {"blanks belong to the name", false, " b c.in \n", {"a.in", " b c.in "}},
      {"empty list", false, "", {"a.in"}},
      {"NUL ends", true, std::string("b.in\0c\nd.in\0", 13), {"a.in", "b.in", "c\nd.in"}},
      {"no NUL at the end", true, std::string("b.in\0\0c.in", 11), {"a.in", "b.in", "c.in"}},
      {"a CR LF inside belongs to the name", true, std::string("b\r\n\0", 4), {"a.in", "b\r\n"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    writeFile(dir.file("list"), c.text);
    FileList list;
    // A path is present beforehand, so that each case also shows the list is appended and replaces
    // nothing.
    list.add("a.in");
    const FileList::ListRead read = list.addListOf(dir.file("list"), c.nulSeparated);
    EXPECT_TRUE(read.ok()) << c.name;
    EXPECT_EQ(paths(list), c.paths) << c.name;
  }
}

// Cut at the NUL, a line would name another file than the one meant.
TEST(FileList, ANulInAListOfLinesIsAnError) {
  const struct {
    std::string text;
    size_t line;
  } cases[] = {
      {std::string("b.in\0c.in\0", 10), 1},
      {std::string("b.in\n\nc\0.in\nd.in\n", 18), 3},
      {std::string("b.in\n\0", 6), 2},
  };
  for (const auto& c : cases) {
    TempDir dir;
    writeFile(dir.file("list"), c.text);
    FileList list;
    const FileList::ListRead read = list.addListOf(dir.file("list"), false);
    EXPECT_EQ(read.error, 0);
    EXPECT_EQ(read.nulLine, c.line) << c.text;
    EXPECT_FALSE(read.ok());
  }
}

// A list is read in blocks of 64 KiB: the first path ends where the first
// block does, so that a CR LF is split between two reads.
TEST(FileList, PathsCrossingReadBlocksStayWhole) {
  for (const std::string& end : {std::string("\n"), std::string("\r\n"), std::string(1, '\0')}) {
    TempDir dir;
    // With the CR LF end, the 65535 bytes and the CR fill the first block, and the next starts
    // with the LF. The CR then sits in the carried-over part and must still be removed. With a
    // one-byte end, the block closes exactly on the separator and nothing is carried.
    std::vector<std::string> expected = {std::string((1 << 16) - 1, 'x')};
    std::string text = expected.back() + end;
    for (int i = 0; i < 20000; ++i) {
      expected.push_back("dir/file-" + std::to_string(i) + ".in");
      text += expected.back() + end;
    }
    // Makes sure the text spans more than three blocks, so that later paths are split at arbitrary
    // places as well.
    ASSERT_GT(text.size(), 3u << 16);
    writeFile(dir.file("list"), text);
    FileList list;
    ASSERT_TRUE(list.addListOf(dir.file("list"), end[0] == '\0').ok());
    EXPECT_EQ(paths(list), expected) << end.size();
  }
}

TEST(FileList, DashReadsStandardInput) {
  TempDir dir;
  writeFile(dir.file("list"), "x.in\ny.in\n");
  // Keeps a second descriptor for the real standard input, as the dup2 below replaces it.
  const int saved = dup(STDIN_FILENO);
  const int list = open(dir.file("list").c_str(), O_RDONLY);
  ASSERT_GE(list, 0);
  dup2(list, STDIN_FILENO);
  close(list);
  FileList files;
  const FileList::ListRead read = files.addListOf("-", false);
  // Restored before the expectations; this also relies on addListOf leaving descriptor 0 open.
  dup2(saved, STDIN_FILENO);
  close(saved);
  EXPECT_TRUE(read.ok());
  EXPECT_EQ(paths(files), (std::vector<std::string>{"x.in", "y.in"}));
}

TEST(FileList, AnUnreadableListIsAnError) {
  TempDir dir;
  FileList list;
  EXPECT_EQ(list.addListOf(dir.file("none"), false).error, ENOENT);
  // Here the open succeeds and the first read fails, while the missing file above already fails to
  // open.
  EXPECT_EQ(list.addListOf(dir.path(), true).error, EISDIR);
  EXPECT_EQ(list.size(), 0u);
}

}  // namespace
}  // namespace pexolin::batch
