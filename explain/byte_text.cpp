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
    // A Latin-1 character from U+0080 to U+00FF takes two bytes.
    const auto byte = static_cast<uint8_t>(bytes[i++]);
    text += static_cast<char>(0xC0 | byte >> 6);
    text += static_cast<char>(0x80 | (byte & 0x3F));
  }
  return text;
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
