#include "explain/input_capture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "network/input_file.h"
#include "testing/memory_file_system.h"

namespace pexolin {
namespace {

// Reads the whole input through `capture`, as the engine would.
void readAll(InputCapture& capture) {
  const int32_t handle = capture.openForReading(kInputFileName);
  ASSERT_GE(handle, 0);
  std::vector<uint8_t> block(1u << 16);
  while (capture.read(handle, block.data(), static_cast<uint32_t>(block.size())) > 0) {
  }
  capture.readingEnded();
}

// Bytes of a text with lines of every end (CR LF, CR, LF), marks (unless
// `marks` is false: a mark ends the counting of lone LFs), tabs and "$",
// words long and short, so that runs of eight plain bytes and bytes that
// end lines come in every mix.
std::string randomText(std::mt19937& random, size_t size, bool marks) {
  const std::string alphabet = "0123456789 -$+";
  std::string text;
  std::uniform_int_distribution<int> kind(0, 39);
  std::uniform_int_distribution<size_t> letter(0, alphabet.size() - 1);
  while (text.size() < size) {
    switch (kind(random)) {
      case 0:
        text += "\r\n";
        break;
      case 1:
        text += '\r';
        break;
      case 2:
        text += '\n';
        break;
      case 3:
        text += '\t';
        break;
      case 4:
        text += marks ? '\x1A' : ' ';
        break;
      case 5:
        text += '\0';
        break;
      default:
        text += alphabet[letter(random)];
    }
  }
  return text;
}

// The place of every offset, and what the reading saw as a whole, are the
// same whether the capture is asked byte by byte or in strides that let it
// take many bytes at once.
TEST(InputCapture, PlacesDoNotDependOnTheStrides) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    const size_t size = round % 10 == 0 ? 300000 : 1 + random() % 3000;
    MemoryFileSystem files;
    files.files[kInputFileName] = randomText(random, size, round % 2 == 0);
    if (round % 3 == 0) files.readChunk = 1 + random() % 100;
    std::vector<uint8_t> ringA, ringB;
    // The same bytes in other pieces.
    MemoryFileSystem filesB = files;
    filesB.readChunk = files.readChunk == 1u << 20 ? 1 + random() % 50 : 1u << 20;
    InputCapture byByte(files, ringA), strided(filesB, ringB);
    readAll(byByte);
    readAll(strided);
    // Only the last kKept / 2 bytes can be asked for after the whole read.
    const uint64_t read = byByte.bytesRead();
    const uint64_t from = read > InputCapture::kKept / 2 ? read - InputCapture::kKept / 2 : 0;
    std::vector<InputCapture::Place> places;
    for (uint64_t at = from; at <= read; ++at) places.push_back(byByte.placeOf(at));
    for (uint64_t at = from; at <= read; at += 1 + random() % 40) {
      const InputCapture::Place b = strided.placeOf(at);
      ASSERT_EQ(places[at - from].position, b.position) << at;
      ASSERT_EQ(places[at - from].carriageReturns, b.carriageReturns) << at;
    }
    strided.placeOf(read);
    EXPECT_EQ(byByte.loneLineFeeds(), strided.loneLineFeeds());
    EXPECT_EQ(byByte.firstLoneLineFeed(), strided.firstLoneLineFeed());
    // Counted at once, from wherever the line count stands.
    MemoryFileSystem filesC = files;
    std::vector<uint8_t> ringC;
    InputCapture counted(filesC, ringC);
    readAll(counted);
    counted.placeOf(from + (read - from) / 3);
    counted.countLoneLineFeeds();
    EXPECT_EQ(byByte.loneLineFeeds(), counted.loneLineFeeds());
    EXPECT_EQ(byByte.firstLoneLineFeed(), counted.firstLoneLineFeed());
    EXPECT_EQ(byByte.fingerprint(read), strided.fingerprint(read));
    // One byte other, anywhere, is another fingerprint.
    MemoryFileSystem changed = files;
    std::string& bytes = changed.files[kInputFileName];
    bytes[random() % bytes.size()] ^= 0x40;
    std::vector<uint8_t> ringD;
    InputCapture other(changed, ringD);
    readAll(other);
    EXPECT_NE(other.fingerprint(read), byByte.fingerprint(read));
  }
}

// Moving past a plain run at once leaves the line count where taking its
// bytes one by one does; a run that holds a line end, a mark or the byte
// asked about is refused and moves nothing.
TEST(InputCapture, APlainRunIsPassedAtOnce) {
  const struct {
    std::string text;
    bool plain;
  } cases[] = {
      {"12 -345 6789 1", true}, {"12345678", true},    {"1234567812345678 1", true},
      {"12 3\r4", false},       {"12 3\n4", false},    {"12345678\x1A", false},
      {"12 $3 4", false},       {"1\t2\t\t3 4", true}, {std::string("1\0 2", 4), true},
  };
  for (const auto& c : cases) {
    for (const size_t lead : {size_t{0}, size_t{3}, size_t{8}}) {
      const std::string before = std::string(lead, '7') + "\r\n";
      const std::string text = before + c.text + "\r\n9 9";
      MemoryFileSystem files;
      files.files[kInputFileName] = text;
      MemoryFileSystem filesB = files;
      std::vector<uint8_t> ringA, ringB;
      InputCapture passed(files, ringA), taken(filesB, ringB);
      readAll(passed);
      readAll(taken);
      const uint64_t begin = before.size();
      const uint64_t end = begin + c.text.size();
      passed.placeOf(begin);
      EXPECT_EQ(passed.passPlain(end, '$'), c.plain) << c.text;
      if (!c.plain) {
        EXPECT_EQ(passed.cursor().offset(), begin) << c.text;
      } else {
        passed.passLineEnd();
        EXPECT_EQ(passed.cursor().offset(), end + 2) << c.text;
      }
      for (uint64_t at = begin; at <= text.size(); ++at) {
        if (at < end + 2 && c.plain) continue;
        const InputCapture::Place a = passed.placeOf(at);
        const InputCapture::Place b = taken.placeOf(at);
        ASSERT_EQ(a.position, b.position) << c.text << " at " << at;
        ASSERT_EQ(a.carriageReturns, b.carriageReturns) << c.text << " at " << at;
      }
    }
  }
}

}  // namespace
}  // namespace pexolin
