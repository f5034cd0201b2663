/*
 * Throws the stop and spells out its message. The text is built byte by byte in the caller's
 * buffer, with no terminating NUL, so the returned length is needed to use it.
 */
#include "host/stop.h"

namespace pexolin {
namespace {

void putHex4(uint16_t value, char* out) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Filling from the last digit back keeps the leading zeros: 0x000B becomes "000B".
  for (int i = 3; i >= 0; --i) {
    out[i] = kDigits[value & 0xF];
    value = static_cast<uint16_t>(value >> 4);
  }
}

}  // namespace

void raiseStop(uint8_t number, Site site) { throw Stopped{number, site}; }

uint32_t formatStopMessage(const Stopped& stop, char* out) {
  static constexpr char kHead[] = "Runtime error ";
  uint32_t n = 0;
  for (const char* p = kHead; *p != '\0'; ++p) out[n++] = *p;
  out[n++] = static_cast<char>('0' + stop.number / 100);
  out[n++] = static_cast<char>('0' + stop.number / 10 % 10);
  out[n++] = static_cast<char>('0' + stop.number % 10);
  out[n++] = ' ';
  out[n++] = 'a';
  out[n++] = 't';
  out[n++] = ' ';
  const auto location = static_cast<uint32_t>(stop.site);
  // The high half is the segment: 0x0004000B prints as 0004:000B.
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

}  // namespace pexolin
