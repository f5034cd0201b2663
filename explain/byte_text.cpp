#include "explain/byte_text.h"

#include <cstdint>

#include "host/shown_path.h"

namespace pexolin {

std::string utf8FromBytes(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    if (const size_t length = utf8Length(bytes.substr(i))) {
      text.append(bytes.substr(i, length));
      i += length;
      continue;
    }
    appendUtf8(text, static_cast<uint8_t>(bytes[i++]));  // as Latin-1
  }
  return text;
}

// A lead byte that counts the bytes in its top bits, then six bits of `c`
// a byte.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  const int tail = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
  out += static_cast<char>((0xFF00u >> (tail + 1)) | (c >> (6 * tail)));
  for (int shift = 6 * (tail - 1); shift >= 0; shift -= 6) {
    out += static_cast<char>(0x80 | ((c >> shift) & 0x3F));
  }
}

std::string caretAlignedBytes(std::string_view bytes) {
  std::string text(bytes);
  for (char& c : text) {
    if (c == '\t') {
      c = ' ';
    } else if (c < ' ' || c > '~') {
      c = '?';
    }
  }
  return text;
}

}  // namespace pexolin
