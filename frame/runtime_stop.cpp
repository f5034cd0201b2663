#include "frame/runtime_stop.h"

#include <unistd.h>

#include <cerrno>

namespace pexolin {
namespace {

bool stopsAsValues = false;

void putHex4(uint16_t value, char* out) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int i = 3; i >= 0; --i) {
    out[i] = kDigits[value & 0xF];
    value = static_cast<uint16_t>(value >> 4);
  }
}

}  // namespace

uint32_t formatStopMessage(uint8_t number, Site site, char* out) {
  static constexpr char kHead[] = "Runtime error ";
  uint32_t n = 0;
  for (const char* p = kHead; *p != '\0'; ++p) out[n++] = *p;
  out[n++] = static_cast<char>('0' + number / 100);
  out[n++] = static_cast<char>('0' + number / 10 % 10);
  out[n++] = static_cast<char>('0' + number % 10);
  out[n++] = ' ';
  out[n++] = 'a';
  out[n++] = 't';
  out[n++] = ' ';
  const auto location = static_cast<uint32_t>(site);
  putHex4(static_cast<uint16_t>(location >> 16), out + n);
  n += 4;
  out[n++] = ':';
  putHex4(static_cast<uint16_t>(location & 0xFFFF), out + n);
  n += 4;
  out[n++] = '.';
  out[n++] = '\r';
  out[n++] = '\n';
  return n;
}

void setStopsAsValues(bool on) { stopsAsValues = on; }

void RuntimeStop(uint8_t number, Site site) {
  if (stopsAsValues) throw Stopped{number, site};
  char message[kStopMessageLength];
  const uint32_t length = formatStopMessage(number, site, message);
  uint32_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(STDOUT_FILENO, message + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // nowhere left to report to; the status still tells
    done += static_cast<uint32_t>(n);
  }
  ::_exit(number);
}

}  // namespace pexolin
