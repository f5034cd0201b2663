#include "explain/input_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "host/bytes_file_system.h"
#include "network/input_file.h"
#include "testing/memory_file_system.h"

namespace pexolin {
namespace {

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Reads `capture`'s input to its end in reads of `size` bytes.
void readAll(InputCapture& capture, uint32_t size) {
  const int32_t handle = capture.openForReading(kInputFileName);
  std::vector<uint8_t> buffer(size);
  while (capture.read(handle, buffer.data(), size) > 0) {
  }
}

// Places as an editor counts lines (LF, CR LF or a lone CR ends one), and
// the CRs before them, as skipLine ends lines.
TEST(InputCapture, PlacesOffsetsAsAnEditorCountsLines) {
  const std::string text = "ab\r\ncd\ref\ngh\r";
  const struct {
    uint64_t offset;
    TextPosition position;
    uint64_t carriageReturns;
  } cases[] = {
      {0, {1, 1}, 0}, {3, {1, 4}, 1},  {4, {2, 1}, 1},  {6, {2, 3}, 1}, {7, {3, 1}, 2},
      {9, {3, 3}, 2}, {10, {4, 1}, 2}, {13, {5, 1}, 3}, {2, {1, 3}, 0},  // behind the last one
                                                                         // asked: counted anew
  };
  BytesFileSystem files(text);
  InputCapture capture(files);
  readAll(capture, 3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    const InputCapture::Place place = capture.placeOf(c.offset);
    EXPECT_EQ(place.position, c.position);
    EXPECT_EQ(place.carriageReturns, c.carriageReturns);
  }
  EXPECT_EQ(capture.bytesAt(4, 5), "cd\ref");
  EXPECT_EQ(capture.bytesAt(11, 9), "h\r");
  EXPECT_EQ(capture.byteAt(13), std::nullopt);
}

// The line a token lies on: at most kBefore bytes before it and kWidth in
// all (one more, to tell that it goes on), up to its end behind the token.
TEST(InputCapture, AnExcerptIsTheTokensLineUpToItsEndOrTheWidth) {
  const std::string longLine(120, '5');
  const struct {
    std::string text;
    uint64_t offset;
    TextPosition position;
    std::string bytes;
    uint32_t caret;
    bool lead, open;
  } cases[] = {
      {"12 34\r\n5", 3, {1, 4}, "12 34", 3, false, false},
      {"12 34\n5", 0, {1, 1}, "12 34", 0, false, false},
      {"x\r12\r34\r\n", 2, {2, 1}, "12", 0, false, false},
      {longLine + "\r\n", 60, {1, 61}, longLine.substr(20, Excerpt::kWidth + 1), 40, true, false},
      {std::string(Excerpt::kWidth, '7') + "\r\n",
       2,
       {1, 3},
       std::string(Excerpt::kWidth, '7'),
       2,
       false,
       false},
      {"3 4 12", 4, {1, 5}, "3 4 12", 4, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    bool open = false;
    const Excerpt e = excerptAt(bytesOf(c.text), c.offset, c.position, &open);
    EXPECT_EQ(e.bytes, c.bytes);
    EXPECT_EQ(e.caret, c.caret);
    EXPECT_EQ(e.lead, c.lead);
    EXPECT_EQ(open, c.open);
  }
}

// How many LFs have no CR before them, and where the first lies; none
// after a mark, nor from the end asked on.
TEST(InputCapture, LoneLineFeedsAreCountedUpToAMark) {
  const struct {
    std::string text;
    uint64_t end;
    uint64_t count;
    std::optional<TextPosition> first;
  } cases[] = {
      {std::string(70, 'x') + "\n\n\r\n\r\r\n" + std::string(70, 'y') + "\n", 200, 3, {{1, 71}}},
      {"a\r\n\nb\n\x1A\n\n", 100, 2, {{2, 1}}},
      {"\r" + std::string(80, '\n'), 100, 79, {{2, 1}}},
      {"\r\n\r\n" + std::string(65, 'z') + "\n\x1A", 100, 1, {{3, 66}}},
      {"1 2\n3 4\n", 4, 1, {{1, 4}}},
      {"1 2\r\n3 4\r\n", 100, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const LoneLineFeeds lone = loneLineFeeds(bytesOf(c.text), c.end);
    EXPECT_EQ(lone.count, c.count);
    EXPECT_EQ(lone.first, c.first);
  }
}

// The count, made without a branch, against the line cursor's own rule,
// byte by byte, on random bytes full of CRs, LFs and marks.
TEST(InputCapture, LoneLineFeedsAreTheLineCursorsOwn) {
  std::mt19937 random(7);
  const uint8_t kinds[] = {'\r', '\n', '\n', 'x', ' ', kEndOfFileMark};
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint8_t> bytes(random() % 200);
    for (uint8_t& b : bytes) b = random() % 40 == 0 ? kinds[5] : kinds[random() % 5];
    const uint64_t end = random() % (bytes.size() + 2);
    LineCursor cursor;
    LoneLineFeeds expected;
    for (uint64_t at = 0; at < std::min<uint64_t>(end, bytes.size()); ++at) {
      if (bytes[at] == kEndOfFileMark) break;
      const TextPosition place = cursor.position(bytes[at]);
      if (cursor.take(bytes[at]) && expected.count++ == 0) expected.first = place;
    }
    const LoneLineFeeds lone = loneLineFeeds(bytes, end);
    EXPECT_EQ(lone.count, expected.count) << round;
    EXPECT_EQ(lone.first, expected.first) << round;
  }
}

// The second reading is alike where it found the first one's bytes: one
// byte other makes it unlike from there on, whatever the end compared.
TEST(InputCapture, ReadingsAreComparedByteByByte) {
  const std::string text = "3 2\r\n1 2 9 5\r\n2 3 2 5\r\n";
  for (size_t at = 0; at <= text.size(); ++at) {
    std::string second = text;
    if (at < text.size()) second[at] = 'x';
    MemoryFileSystem files;
    files.files[kInputFileName] = text;
    files.laterContents[kInputFileName] = {second};
    InputCapture capture(files);
    readAll(capture, 7);
    readAll(capture, 5);
    for (const uint64_t end : {uint64_t{at}, uint64_t{at + 1}, uint64_t{100}}) {
      EXPECT_EQ(capture.readAlike(end), at == text.size() || end <= at) << at << " " << end;
    }
  }
}

// A stop leaves the first reading open: the rest of the file is served
// from any offset read, reading on through the same descriptor and keeping
// what it reads.
TEST(InputCapture, TheRestOfAnAbandonedReadingIsReadOn) {
  const std::string text = "3 2\r\n1 2 x 5\r\n2 3 2 5\r\n";
  BytesFileSystem files(text);
  InputCapture capture(files);
  const int32_t handle = capture.openForReading(kInputFileName);
  std::array<uint8_t, 8> buffer{};
  ASSERT_EQ(capture.read(handle, buffer.data(), 8), 8);
  EXPECT_EQ(capture.close(handle), 0);  // left open
  capture.engineDone();
  FileSystem* rest = capture.rest(5);
  ASSERT_NE(rest, nullptr);
  std::string served;
  std::array<uint8_t, 4> piece{};
  for (int32_t n; (n = rest->read(0, piece.data(), 4)) > 0;) {
    served.append(reinterpret_cast<const char*>(piece.data()), static_cast<size_t>(n));
  }
  EXPECT_EQ(served, text.substr(5));
  EXPECT_EQ(capture.firstReadingBytes(), text.size());
  EXPECT_EQ(capture.head(), text.substr(0, 8));  // what the engine read
  EXPECT_FALSE(capture.readOn());
}

}  // namespace
}  // namespace pexolin
