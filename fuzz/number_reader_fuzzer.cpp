// The number reader on arbitrary bytes, checked against a second, plain
// implementation of its rules that works on the whole file at once.
//
// Input: byte 0 picks the read chunk size and, maybe, a read call that fails
// with EIO; byte 1 seeds the order of readNumber, readLineOfFour,
// readLinesOfFour and skipLine calls; the rest is the file.
//
// The line kernels, every one this build has, are also run on their own on
// the file's first bytes, at every place of the window, against the same
// model, and their range test and pack on values taken from the file.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_check.h"
#include "testing/line_kernels.h"
#include "testing/memory_file_system.h"
#include "textio/convert_token.h"
#include "textio/line_kernel.h"
#include "textio/number_reader.h"

namespace {

using pexolin::MemoryFileSystem;

constexpr uint8_t kMark = 26;
constexpr uint8_t kEioNumber = 162;
constexpr uint8_t kBadToken = 106;

int32_t digitValue(uint8_t b, uint32_t base) {
  int32_t d = -1;
  if (b >= '0' && b <= '9') d = b - '0';
  if (base == 16 && b >= 'A' && b <= 'F') d = b - 'A' + 10;
  if (base == 16 && b >= 'a' && b <= 'f') d = b - 'a' + 10;
  return d;
}

// The token rules, by exact value: leading zeros carry nothing; a decimal
// value must lie in the 32-bit signed range, a hexadecimal one must fit 32
// bits and is taken as two's complement.
bool referenceConvert(const uint8_t* token, uint32_t length, int32_t* value) {
  uint32_t i = 0;
  bool negative = false;
  if (token[0] == '+' || token[0] == '-') {
    negative = token[0] == '-';
    i = 1;
  }
  const bool hex = i < length && token[i] == '$';
  if (hex) ++i;
  if (i == length) return false;
  const uint32_t base = hex ? 16 : 10;
  const uint32_t maxSignificant = hex ? 8 : 10;
  uint64_t exact = 0;
  uint32_t significant = 0;
  for (; i < length; ++i) {
    const int32_t digit = digitValue(token[i], base);
    if (digit < 0) return false;
    if (exact != 0 || digit != 0) ++significant;
    if (significant > maxSignificant) return false;
    exact = exact * base + static_cast<uint64_t>(digit);
  }
  if (hex) {
    // Negation modulo 2^32, as the bits are two's complement.
    const uint32_t bits = static_cast<uint32_t>(exact);
    const uint32_t signedBits = negative ? 0u - bits : bits;
    std::memcpy(value, &signedBits, sizeof signedBits);
    return true;
  }
  const int64_t signedValue = negative ? -static_cast<int64_t>(exact) : static_cast<int64_t>(exact);
  if (signedValue < INT32_MIN || signedValue > INT32_MAX) return false;
  *value = static_cast<int32_t>(signedValue);
  return true;
}

// The reader's rules over the whole file. Reads deliver `limit` bytes; the
// next one fails when `failing`, else it finds the end of the file.
class ModelReader {
 public:
  ModelReader(const std::string& bytes, size_t limit, bool failing)
      : bytes_(bytes), limit_(limit), failing_(failing) {}

  int32_t readNumber() {
    if (status_ != 0) return 0;
    for (;;) {
      const int b = peek();
      if (b < 0 || b == kMark) return 0;
      if (b > 32) break;
      ++position_;
    }
    uint8_t token[pexolin::kMaxTokenLength];
    uint32_t length = 0;
    while (length < pexolin::kMaxTokenLength) {
      const int b = peek();
      if (b <= 32) break;  // the end, a failed read, a blank or the mark
      token[length++] = static_cast<uint8_t>(b);
      ++position_;
    }
    int32_t value = 0;
    if (!referenceConvert(token, length, &value)) {
      status_ = kBadToken;
      return 0;
    }
    return value;
  }

  void skipLine() {
    if (status_ != 0) return;
    for (;;) {
      const int b = peek();
      if (b < 0 || b == kMark) return;
      ++position_;
      if (b == '\r') {
        if (peek() == '\n') ++position_;
        return;
      }
    }
  }

  uint8_t status() const { return status_; }
  size_t offset() const { return position_; }
  bool exhausted() const {
    return status_ != 0 || position_ >= limit_ || bytes_[position_] == kMark;
  }

 private:
  // The byte at the position, or -1 at the end or where the reads fail.
  int peek() {
    if (position_ < limit_) return static_cast<uint8_t>(bytes_[position_]);
    if (failing_ && status_ == 0) status_ = kEioNumber;
    return -1;
  }

  const std::string& bytes_;
  size_t limit_;
  bool failing_;
  size_t position_ = 0;
  uint8_t status_ = 0;
};

// Whether `line` starts with four tokens of an optional sign and one to eight
// bytes in all, parted by single spaces and ended by CR LF; their length then,
// else 0.
size_t commonLineLength(const std::string& line) {
  size_t i = 0;
  for (int token = 0; token < 4; ++token) {
    if (token > 0 && (i >= line.size() || line[i++] != ' ')) return 0;
    const size_t start = i;
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) ++i;
    const size_t digits = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    if (i == digits || i - start > 8) return 0;
  }
  return line.compare(i, 2, "\r\n") == 0 ? i + 2 : 0;
}

using pexolin::kernel_test::forEachKernel;

// Each kernel on the window of the file's first 64 bytes, stop bytes behind
// them as in the reader's buffer: a line it takes reads as the model reads
// it, and it takes every line of the common form whose CR is in the window.
void checkKernels(const std::string& file) {
  uint8_t window[64 + 72];
  std::memset(window, 0xFF, sizeof window);
  const size_t size = std::min<size_t>(file.size(), sizeof window);
  std::memcpy(window, file.data(), size);
  const std::string bytes(reinterpret_cast<const char*>(window), sizeof window);
  forEachKernel([&](auto k) {
    const auto masks = k.lineMasks(window);
    for (uint32_t i = 0; i < 64; ++i) {
      const uint8_t b = window[i];
      const bool lineByte = b == ' ' || b == '-' || b == '+' || (b >= '0' && b <= '9');
      FUZZ_REQUIRE(!lineByte || (masks.lineBytes >> i & 1) != 0, "kernel line byte missed");
      FUZZ_REQUIRE(b != '\r' || (masks.lineBytes >> i & 1) == 0, "kernel CR as a line byte");
    }
    for (uint32_t offset = 0; offset < 64 && offset < file.size(); ++offset) {
      const std::string rest = bytes.substr(offset, size - offset);
      int32_t values[4] = {0, 0, 0, 0};
      const uint32_t length = k.measureLineOfFour(window + offset, masks, offset, values);
      const size_t common = commonLineLength(rest);
      FUZZ_REQUIRE(length == (common != 0 && offset + common - 2 < 64 ? common : 0),
                   "kernel takes the lines of the common form in its window");
      if (length == 0) continue;
      ModelReader model(rest, rest.size(), false);
      for (const int32_t value : values) {
        FUZZ_REQUIRE(value == model.readNumber(), "kernel value");
      }
      model.skipLine();
      FUZZ_REQUIRE(model.status() == 0 && model.offset() == length, "kernel line length");
    }
  });
#if defined(__SSE2__)
  // The SSE2 masks also lay out the lines, so they must be exact.
  const pexolin::kernel::sse2::LineMasks masks = pexolin::kernel::sse2::lineMasks(window);
  for (uint32_t i = 0; i < 64; ++i) {
    const uint8_t b = window[i];
    const bool space = b == ' ';
    const bool sign = b == '-' || b == '+';
    FUZZ_REQUIRE((masks.spaces >> i & 1) == space, "kernel space mask");
    FUZZ_REQUIRE((masks.signs >> i & 1) == sign, "kernel sign mask");
    FUZZ_REQUIRE((masks.lineBytes >> i & 1) == (space || sign || (b >= '0' && b <= '9')),
                 "kernel line byte mask");
  }
#endif
  // Values from the file, often 16-bit ones, and 16-bit bounds.
  if (file.size() < 24) return;
  int32_t v[4];
  int32_t low[4];
  int32_t high[4];
  for (int i = 0; i < 4; ++i) {
    uint32_t bits;
    std::memcpy(&bits, file.data() + 4 * i, sizeof bits);
    v[i] = static_cast<int32_t>(
        (bits & 1) != 0 ? bits : static_cast<uint32_t>(static_cast<int16_t>(bits >> 16)));
    int16_t bound[2];
    std::memcpy(bound, file.data() + 16 + 2 * i, sizeof bound[0]);
    std::memcpy(bound + 1, file.data() + 8 + 2 * i, sizeof bound[1]);
    low[i] = std::min(bound[0], bound[1]);
    high[i] = (bits & 2) != 0 ? std::max(bound[0], bound[1]) : low[i] + (bits >> 2 & 3);
    if (high[i] > INT16_MAX) high[i] = INT16_MAX;
  }
  bool within = true;
  for (int i = 0; i < 4; ++i) within = within && low[i] <= v[i] && v[i] <= high[i];
  forEachKernel([&](auto k) {
    int16_t out[4] = {1, 2, 3, 4};
    FUZZ_REQUIRE(k.packInRange(v, low, high, out) == within, "kernel range test");
    for (int i = 0; i < 4; ++i) {
      FUZZ_REQUIRE(out[i] == (within ? v[i] : i + 1), "kernel pack");
    }
  });
}

// Fills the reader's whole block buffer with digits, so that a byte it uses
// from beyond what its last read delivered shows as a wrong number.
void poison(pexolin::NumberReader& reader) {
  static MemoryFileSystem fs;
  if (fs.files.empty()) fs.files["poison"] = std::string(1u << 16, '7');
  reader.open(fs, "poison");
  reader.readNumber();
  reader.close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static constexpr uint32_t kChunks[] = {1, 2, 3, 5, 7, 32, 33, 1u << 16};
  const uint32_t chunk = kChunks[data[0] & 7];
  const uint32_t failingRead = (data[0] >> 3) & 7;  // 0: no read fails
  uint8_t script = data[1];
  const std::string file(reinterpret_cast<const char*>(data + 2), size - 2);

  // Every token form on its own, blanks and all, outside the reader too.
  if (!file.empty()) {
    const auto* token = reinterpret_cast<const uint8_t*>(file.data());
    const auto length = static_cast<uint32_t>(std::min<size_t>(file.size(), 32));
    int32_t real = 12345;
    int32_t expected = 12345;
    const bool valid = pexolin::convertToken(token, length, &real);
    FUZZ_REQUIRE(valid == referenceConvert(token, length, &expected), "token validity");
    FUZZ_REQUIRE(real == expected, "token value, or an invalid token's value was touched");
  }

  checkKernels(file);

  // Reads hand out `chunk` bytes each; call `failingRead` fails where it
  // would begin, be it a data read or the one that finds the end.
  const size_t dataReads = (file.size() + chunk - 1) / chunk;
  size_t limit = file.size();
  bool failing = false;
  if (failingRead != 0 && failingRead <= dataReads + 1) {
    limit = std::min<size_t>(file.size(), size_t{failingRead - 1} * chunk);
    failing = true;
  }

  static pexolin::NumberReader reader;  // its block buffer stays out of the stack
  poison(reader);
  MemoryFileSystem fs;
  fs.files["in"] = file;
  fs.readChunk = chunk;
  if (failing) fs.failCall(MemoryFileSystem::Operation::Read, failingRead, EIO);
  reader.open(fs, "in");
  FUZZ_REQUIRE(reader.status() == 0, "open");

  ModelReader model(file, limit, failing);
  // Every call takes at least one byte until the model is exhausted; a few
  // more show that the end stays the end.
  size_t extra = 3;
  for (size_t calls = 0; calls < file.size() + 8 && extra > 0; ++calls) {
    if (model.exhausted()) --extra;
    script = static_cast<uint8_t>(script * 109u + 89u);  // wraps: a byte-sized LCG
    int32_t line[4];
    if ((script & 3) == 0 && (script & 0xC0) == 0x40) {
      // A run of lines, as many as the script allows, and, when it says so,
      // the first with an odd first value refused and left where it is.
      const uint32_t most = 1 + (script >> 2 & 3) * 7;
      const bool refuseOdd = (script & 0x20) != 0;
      uint32_t offered = 0;
      const uint32_t taken =
          reader.readLinesOfFour(most, [&](const int32_t(&values)[4], uint64_t end) {
            ++offered;
            if (refuseOdd && (values[0] & 1) != 0) return false;
            for (const int32_t value : values) {
              FUZZ_REQUIRE(value == model.readNumber(), "readLinesOfFour value");
            }
            model.skipLine();
            FUZZ_REQUIRE(model.status() == 0, "readLinesOfFour on a line that fails");
            FUZZ_REQUIRE(end == model.offset(), "readLinesOfFour end of a line");
            return true;
          });
      FUZZ_REQUIRE(taken <= most && (offered == taken || offered == taken + 1),
                   "readLinesOfFour count");
      FUZZ_REQUIRE(reader.offset() == model.offset() || reader.status() != 0,
                   "readLinesOfFour stands behind the lines it took");
    } else if ((script & 3) == 0 && (script & 0x80) != 0 && reader.readLineOfFour(line)) {
      // Taken only where four numbers and a line end read the same.
      for (const int32_t value : line) {
        FUZZ_REQUIRE(value == model.readNumber(), "readLineOfFour value");
      }
      model.skipLine();
      FUZZ_REQUIRE(model.status() == 0, "readLineOfFour on a line that fails");
    } else if ((script & 3) == 0) {
      // A line not taken is skipped, as ever.
      reader.skipLine();
      model.skipLine();
    } else {
      const int32_t value = reader.readNumber();
      FUZZ_REQUIRE(value == model.readNumber(), "readNumber value");
      FUZZ_REQUIRE(reader.status() != kBadToken || value == 0, "a bad token yields 0");
    }
    FUZZ_REQUIRE(reader.status() == model.status(), "status");
  }
  FUZZ_REQUIRE(fs.calls(MemoryFileSystem::Operation::Read) <= dataReads + 1,
               "a read after the end of the file");
  reader.close();
  FUZZ_REQUIRE(reader.status() == model.status(), "status after close");
  FUZZ_REQUIRE(fs.openHandles() == 0, "close");
  return 0;
}
