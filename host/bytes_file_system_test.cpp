/*
 * Checks the in-memory file system through its handles: repeated openings, refused names, and a
 * result that is cut at its limit and emptied by a new create.
 */
#include "host/bytes_file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace pexolin {
namespace {

// `piece` must not exceed the 64-byte buffer. An error ends the loop just as the end of the input
// does, so it shows only as missing text.
std::string readAll(FileSystem& files, int32_t handle, uint32_t piece) {
  std::string out;
  uint8_t buffer[64];
  for (int32_t n; (n = files.read(handle, buffer, piece)) > 0;) {
    out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
  }
  return out;
}

// pexolin reads its input twice; each opening starts at the first byte.
TEST(BytesFileSystem, EachOpeningReadsTheBytesFromTheStart) {
  const std::string bytes = "3 2\r\n1 2 9 5\r\n2 3 2 5\r\n";
  BytesFileSystem files(bytes);
  const int32_t first = files.openForReading(kInputFileName);
  ASSERT_GE(first, 0);
  // The 23 bytes arrive as four reads of 5 and one of 3, then a 0 ends the loop.
  EXPECT_EQ(readAll(files, first, 5), bytes);
  EXPECT_EQ(files.close(first), 0);
  const int32_t second = files.openForReading(kInputFileName);
  EXPECT_EQ(readAll(files, second, 64), bytes);
  EXPECT_EQ(files.read(first, nullptr, 0), -EBADF);  // closed
  EXPECT_EQ(files.close(second), 0);
}

TEST(BytesFileSystem, OnlyTheTwoNamesExist) {
  BytesFileSystem files("1 0\r\n");
  EXPECT_EQ(files.openForReading("other.in"), -ENOENT);
  // Each name works in one direction only: the result cannot be read, nor the input created.
  EXPECT_EQ(files.openForReading(kResultFileName), -ENOENT);
  EXPECT_EQ(files.create(kInputFileName), -EACCES);
}

TEST(BytesFileSystem, KeepsTheResultLineAndCutsALongerWrite) {
  BytesFileSystem files("");
  const int32_t out = files.create(kResultFileName);
  ASSERT_GE(out, 0);
  const std::string line = "-123\r\n";
  EXPECT_EQ(files.write(out, reinterpret_cast<const uint8_t*>(line.data()), 6), 6);
  EXPECT_EQ(files.result(), line);
  // The 6 bytes already written use up part of the limit, so the second write returns a short
  // count, not an error.
  const std::string longer(40, '7');
  EXPECT_EQ(files.write(out, reinterpret_cast<const uint8_t*>(longer.data()), 40),
            static_cast<int32_t>(kMaxResultLine - 6));
  EXPECT_EQ(files.close(out), 0);
  EXPECT_EQ(files.create(kResultFileName), out);
  EXPECT_EQ(files.result(), "");  // created anew
  EXPECT_EQ(files.write(0, nullptr, 0), -EBADF);
}

}  // namespace
}  // namespace pexolin
