#include "solver/result_file.h"

#include "host/host_errors.h"
#include "host/stop.h"

namespace pexolin {
namespace {

// Sends the whole line; 0 when it all went out, else the error number.
uint8_t flushLine(FileSystem& fileSystem, int32_t handle, const uint8_t* data, uint32_t length) {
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
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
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

uint32_t formatResultLine(Verdict verdict, int32_t total, char* out) {
  uint32_t n = 0;
  if (verdict == Verdict::Joined) {
    n = formatDecimal(total, out);
  } else {
    out[n++] = 'N';
    out[n++] = 'U';
  }
  out[n++] = '\r';
  out[n++] = '\n';
  return n;
}

void writeResultLine(FileSystem& fileSystem, const char* line, uint32_t length) {
  const int32_t handle = fileSystem.create(kResultFileName);
  if (handle < 0) raiseStop(errorNumberFor(-handle), Site::ResultCreate);
  // The line is written at once, but a failed write is told only with the
  // close, as a buffered file would tell it: the close's own failure, if
  // any, is the one reported.
  uint8_t status = flushLine(fileSystem, handle, reinterpret_cast<const uint8_t*>(line), length);
  const int32_t closed = fileSystem.close(handle);
  if (closed < 0) status = errorNumberFor(-closed);
  checkStatus(status, Site::ResultClose);
}

}  // namespace pexolin
