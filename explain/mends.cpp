#include "explain/mends.h"

#include <algorithm>
#include <cstdint>

#include "explain/byte_text.h"
#include "explain/text_lines.h"
#include "explain/warnings.h"

namespace pexolin {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Every lone LF, as the lf-line-ends warning counts them, made CR LF.
std::string withCrLf(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  LineCursor lines;
  for (const char c : bytes) {
    if (lines.take(static_cast<uint8_t>(c))) out += '\r';
    out += c;
  }
  return out;
}

// UTF-16 text as UTF-8 (ASCII stays one byte a character), without its
// byte-order mark; a lone surrogate or a last odd byte becomes U+FFFD.
std::string utf8FromUtf16(std::string_view bytes, Utf16Form form) {
  const auto unit = [&](size_t i) -> char32_t {
    const auto b0 = static_cast<uint8_t>(bytes[i]), b1 = static_cast<uint8_t>(bytes[i + 1]);
    return form.bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0;
  };
  std::string out;
  out.reserve(bytes.size() / 2);
  size_t i = form.marked ? 2 : 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const char32_t c = unit(i);
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        appendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    appendUtf8(out, c >= 0xD800 && c < 0xE000 ? kReplacement : c);
  }
  if (i < bytes.size()) appendUtf8(out, kReplacement);
  return out;
}

}  // namespace

std::optional<Utf16Form> utf16Form(std::string_view head) {
  if (head.starts_with("\xFF\xFE")) return Utf16Form{false, true};
  if (head.starts_with("\xFE\xFF")) return Utf16Form{true, true};
  // Without a mark, the first characters tell: ASCII has a zero byte after
  // each character's byte (little-endian) or before it (big-endian).
  const size_t n = std::min<size_t>(head.size(), 16) & ~size_t{1};
  if (n < 4) return std::nullopt;
  bool low = true, high = true;
  for (size_t i = 0; i < n; i += 2) {
    high = high && head[i] == 0 && head[i + 1] != 0;
    low = low && head[i + 1] == 0 && head[i] != 0;
  }
  if (low) return Utf16Form{false, false};
  if (high) return Utf16Form{true, false};
  return std::nullopt;
}

std::optional<std::string> mendedBytes(std::string_view bytes, std::string_view kind) {
  if (kind == kindName(WarningKind::LfLineEnds)) return withCrLf(bytes);
  if (kind != kindName(WarningKind::Utf16)) return std::nullopt;
  const auto form = utf16Form(bytes);
  if (!form) return std::nullopt;
  return withCrLf(utf8FromUtf16(bytes, *form));
}

}  // namespace pexolin
