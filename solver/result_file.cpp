#include "solver/result_file.h"

#include "frame/host_errors.h"
#include "frame/runtime_stop.h"

namespace pexolin {
namespace {

constexpr uint32_t kMaxLine = 16;

// Sends the whole line; 0 when it all went out, else the error number.
uint8_t flushLine(FileSystem& fileSystem, int32_t handle, const uint8_t* data,
                  uint32_t length) {
  uint32_t done = 0;
  while (done < length) {
    const int32_t n = fileSystem.write(handle, data + done, length - done);
    if (n < 0) return errorNumberFor(-n);
    if (n == 0) return kShortWrite;
    done += static_cast<uint32_t>(n);
  }
  return 0;
}

}  // namespace

uint32_t formatDecimal(int32_t value, char* out) {
  // Work on the unsigned magnitude so that the most negative value needs no
  // special case.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value)
                                 : static_cast<uint32_t>(value);
  char digits[10];
  uint32_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  uint32_t n = 0;
  if (value < 0) out[n++] = '-';
  while (count > 0) out[n++] = digits[--count];
  return n;
}

void writeResultLine(FileSystem& fileSystem, const char* text, uint32_t length) {
  const int32_t handle = fileSystem.create(kResultFileName);
  if (handle < 0) RuntimeStop(errorNumberFor(-handle), Site::ResultCreate);

  uint8_t line[kMaxLine + 2];
  uint32_t n = 0;
  for (; n < length && n < kMaxLine; ++n) line[n] = static_cast<uint8_t>(text[n]);
  line[n++] = '\r';
  line[n++] = '\n';
  // Writing the line only fills the buffer; it goes out, and any failure
  // shows, at the close.
  uint8_t status = flushLine(fileSystem, handle, line, n);
  const int32_t closed = fileSystem.close(handle);
  if (closed < 0) status = errorNumberFor(-closed);
  checkStatus(status, Site::ResultClose);
}

}  // namespace pexolin
