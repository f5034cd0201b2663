#include "textio/convert_token.h"

namespace pexolin {
namespace {

// Either bit pattern leaves no room for one more digit without losing a bit
// (hexadecimal) or leaving the 32 bits (decimal, where 2^28 * 10 + 9 still
// fits but the next digit would not be guarded).
constexpr uint32_t kTopFourBits = 0xF000'0000u;

int32_t hexDigit(uint8_t b) {
  if (b >= '0' && b <= '9') return b - '0';
  if (b >= 'A' && b <= 'F') return b - 'A' + 10;
  if (b >= 'a' && b <= 'f') return b - 'a' + 10;
  return -1;
}

}  // namespace

bool convertToken(const uint8_t* token, uint32_t length, int32_t* value) {
  uint32_t i = 0;
  bool negative = false;
  if (token[0] == '+' || token[0] == '-') {
    negative = token[0] == '-';
    i = 1;
  }
  if (i == length) return false;

  if (token[i] == '$') {
    ++i;
    if (i == length) return false;
    uint32_t bits = 0;
    for (; i < length; ++i) {
      const int32_t digit = hexDigit(token[i]);
      if (digit < 0 || (bits & kTopFourBits) != 0) return false;
      bits = (bits << 4) | static_cast<uint32_t>(digit);
    }
    // The bits are a two's-complement value; "-$80000000" negates onto
    // itself, on purpose, as there is no range test for hexadecimal.
    *value = static_cast<int32_t>(negative ? 0u - bits : bits);
    return true;
  }

  uint32_t magnitude = 0;
  for (; i < length; ++i) {
    const uint8_t b = token[i];
    if (b < '0' || b > '9' || (magnitude & kTopFourBits) != 0) return false;
    magnitude = magnitude * 10 + (b - '0');
  }
  if (negative) {
    if (magnitude > 0x8000'0000u) return false;
    *value = static_cast<int32_t>(0u - magnitude);  // -2^31 is its own image
  } else {
    if (magnitude > 0x7FFF'FFFFu) return false;
    *value = static_cast<int32_t>(magnitude);
  }
  return true;
}

}  // namespace pexolin
