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

std::vector<std::string> paths(const FileList& list) {
  std::vector<std::string> all;
  for (size_t i = 0; i < list.size(); ++i) all.emplace_back(list.path(i));
  return all;
}

TEST(FileList, ListLinesFollowThePathsBeforeThem) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> paths;
  } cases[] = {
      {"LF ends", "b.in\nc.in\n", {"a.in", "b.in", "c.in"}},
      {"no LF at the end", "b.in\nc.in", {"a.in", "b.in", "c.in"}},
      {"empty lines are skipped", "\n\nb.in\n\n", {"a.in", "b.in"}},
      {"a CR belongs to the name", "b.in\r\n", {"a.in", "b.in\r"}},
      {"blanks belong to the name", " b c.in \n", {"a.in", " b c.in "}},
      {"empty list", "", {"a.in"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    writeFile(dir.file("list"), c.text);
    FileList list;
    list.add("a.in");
    EXPECT_EQ(list.addLinesOf(dir.file("list")), 0) << c.name;
    EXPECT_EQ(paths(list), c.paths) << c.name;
  }
}

TEST(FileList, LinesCrossingReadBlocksStayWhole) {
  TempDir dir;
  std::string text;
  std::vector<std::string> expected;
  for (int i = 0; i < 20000; ++i) {
    expected.push_back("dir/file-" + std::to_string(i) + ".in");
    text += expected.back() + "\n";
  }
  ASSERT_GT(text.size(), 3u << 16);
  writeFile(dir.file("list"), text);
  FileList list;
  ASSERT_EQ(list.addLinesOf(dir.file("list")), 0);
  EXPECT_EQ(paths(list), expected);
}

TEST(FileList, DashReadsStandardInput) {
  TempDir dir;
  writeFile(dir.file("list"), "x.in\ny.in\n");
  const int saved = dup(STDIN_FILENO);
  const int list = open(dir.file("list").c_str(), O_RDONLY);
  ASSERT_GE(list, 0);
  dup2(list, STDIN_FILENO);
  close(list);
  FileList files;
  const int status = files.addLinesOf("-");
  dup2(saved, STDIN_FILENO);
  close(saved);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(paths(files), (std::vector<std::string>{"x.in", "y.in"}));
}

TEST(FileList, AnUnreadableListIsAnError) {
  TempDir dir;
  FileList list;
  EXPECT_EQ(list.addLinesOf(dir.file("none")), -ENOENT);
  EXPECT_EQ(list.addLinesOf(dir.path()), -EISDIR);
  EXPECT_EQ(list.size(), 0u);
}

}  // namespace
}  // namespace pexolin::batch
