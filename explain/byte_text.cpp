#include "explain/byte_text.h"

#include <cstdint>

namespace pexolin {
namespace {

constexpr uint8_t kFirstPrintable = 32;
constexpr uint8_t kLastPrintable = 126;

bool continuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at bytes[i], or 0. Overlong
// forms, surrogates and code points above U+10FFFF are not well formed.
size_t sequenceLength(std::string_view bytes, size_t i) {
  const auto at = [&](size_t k) { return static_cast<uint8_t>(bytes[k]); };
  const uint8_t lead = at(i);
  if (lead < 0x80) return 1;
  size_t length = 0;
  uint32_t low = 0;  // the least code point of this length
  uint32_t point = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, low = 0x80, point = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, low = 0x800, point = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, low = 0x10000, point = lead & 0x07u;
  } else {
    return 0;
  }
  if (i + length > bytes.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if (!continuation(at(i + k))) return 0;
    point = point << 6 | (at(i + k) & 0x3Fu);
  }
  if (point < low || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string utf8FromBytes(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    if (const size_t length = sequenceLength(bytes, i)) {
      text.append(bytes.substr(i, length));
      i += length;
      continue;
    }
    // A Latin-1 character from U+0080 to U+00FF takes two bytes.
    const auto byte = static_cast<uint8_t>(bytes[i++]);
    text += static_cast<char>(0xC0 | byte >> 6);
    text += static_cast<char>(0x80 | (byte & 0x3F));
  }
  return text;
}

std::string caretAlignedBytes(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (c == '\t') {
      text += ' ';
    } else {
      text += byte >= kFirstPrintable && byte <= kLastPrintable ? c : '?';
    }
  }
  return text;
}

}  // namespace pexolin
