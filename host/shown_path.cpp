#include "host/shown_path.h"

namespace pexolin {
namespace {

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// A byte of printable ASCII that needs no escape inside double quotes.
bool plainAscii(unsigned char byte) {
  return byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\';
}

// The length of the character at the start of `bytes` when it is well-formed
// UTF-8 and neither a control character nor one that needs an escape in
// quotes; else 0.
size_t plainCharacter(std::string_view bytes) {
  const size_t length = utf8Length(bytes);
  if (length == 1) return plainAscii(static_cast<unsigned char>(bytes[0])) ? 1 : 0;
  // U+0080..U+009F are the C1 controls.
  if (length == 2 && bytes[0] == '\xC2' && static_cast<unsigned char>(bytes[1]) < 0xA0) return 0;
  return length;
}

// On Windows a backslash is the separator the user typed, not a byte to
// quote: a path that is otherwise plain is shown as it is. In quotes (for
// some other byte) it is escaped as everywhere, so that the quoted form
// reads one way.
#ifdef _WIN32
constexpr bool kBackslashIsSeparator = true;
#else
constexpr bool kBackslashIsSeparator = false;
#endif

}  // namespace

size_t utf8Length(std::string_view bytes) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.empty()) return 0;
  const unsigned char lead = at(0);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80;  // the range of the second byte
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() < length || at(1) < low || at(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (!continuation(at(i))) return 0;
  }
  return length;
}

void appendEscaped(std::string& out, unsigned char byte) {
  switch (byte) {
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    default: {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
}

std::string escapedBytes(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (plainAscii(byte)) {
      text += c;
    } else {
      appendEscaped(text, byte);
    }
  }
  return text;
}

std::string escapedText(std::string_view text) {
  std::string shown;
  for (size_t i = 0; i < text.size();) {
    const size_t length = plainCharacter(text.substr(i));
    if (length > 0) {
      shown.append(text.substr(i, length));
      i += length;
    } else {
      appendEscaped(shown, static_cast<unsigned char>(text[i]));
      ++i;
    }
  }
  return shown;
}

std::string shownPath(std::string_view path) {
  size_t plain = 0;
  while (plain < path.size()) {
    const size_t length = plainCharacter(path.substr(plain));
    if (length > 0) {
      plain += length;
    } else if (kBackslashIsSeparator && path[plain] == '\\') {
      ++plain;
    } else {
      break;
    }
  }
  if (plain == path.size() && !path.empty()) return std::string(path);
  std::string shown = "\"";
  shown += escapedText(path);
  shown += '"';
  return shown;
}

}  // namespace pexolin
