/*
 * Converts between byte offsets and line/column positions: one scan at construction records where
 * lines start, and lookups find their line there, then count units within it.
 */
#include "explain/lsp/text_index.h"

#include <algorithm>

namespace pexolin::lsp {
namespace {

// The units the character starting with `lead` takes.
uint32_t unitsOf(uint8_t lead, Encoding encoding) {
  if (encoding == Encoding::Utf8) return 1;
  if ((lead & 0xC0) == 0x80) return 0;  // a continuation byte: counted with its lead
  return lead >= 0xF0 ? 2 : 1;          // beyond the basic plane: a surrogate pair
}

}  // namespace

TextIndex::TextIndex(std::string_view text, Encoding encoding) : text_(text), encoding_(encoding) {
  starts_.push_back(0);
  for (size_t i = 0; i < text.size(); ++i) {
    // Steps onto the LF so that CR LF ends one line: "a\r\nb" gives starts 0 and 3.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (text[i] == '\r' || text[i] == '\n') starts_.push_back(i + 1);
  }
}

size_t TextIndex::lineStart(uint32_t line) const {
  return line < starts_.size() ? starts_[line] : text_.size();
}

size_t TextIndex::lineEnd(uint32_t line) const {
  if (line >= starts_.size() - 1) return text_.size();
  size_t end = starts_[line + 1] - 1;
  // The first test keeps `end - 1` from reading before the text when it opens with LF.
  if (end > starts_[line] && text_[end] == '\n' && text_[end - 1] == '\r') --end;
  return end;
}

Position TextIndex::at(size_t offset) const {
  offset = std::min(offset, text_.size());
  // The first start is 0, so `next` is past the beginning and the subtraction below cannot
  // underflow.
  const auto next = std::upper_bound(starts_.begin(), starts_.end(), offset);
  const auto line = static_cast<uint32_t>(next - starts_.begin() - 1);
  const size_t end = std::min(offset, lineEnd(line));
  uint32_t units = 0;
  for (size_t i = starts_[line]; i < end; ++i) {
    units += unitsOf(static_cast<uint8_t>(text_[i]), encoding_);
  }
  return {line, units};
}

size_t TextIndex::offsetOf(Position p) const {
  if (p.line >= starts_.size()) return text_.size();
  const size_t end = lineEnd(p.line);
  size_t i = starts_[p.line];
  for (uint32_t units = 0; i < end; ++i) {
    const uint32_t u = unitsOf(static_cast<uint8_t>(text_[i]), encoding_);
    // In UTF-16, continuation bytes add 0 and are passed over: column 1, inside a surrogate pair,
    // gives the offset after its four bytes.
    if (u != 0 && units >= p.character) break;
    units += u;
  }
  return i;
}

}  // namespace pexolin::lsp
