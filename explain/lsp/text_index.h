// Positions in a document as a language client counts them: lines end at
// LF, CR LF or a lone CR, and a column counts UTF-16 code units or UTF-8
// bytes, as the client and server agreed. The document is bytes; bytes that
// are not UTF-8 count one unit each.
#ifndef PEXOLIN_LSP_TEXT_INDEX_H_
#define PEXOLIN_LSP_TEXT_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pexolin::lsp {

enum class Encoding : uint8_t { Utf16, Utf8 };

struct Position {
  uint32_t line;       // from 0
  uint32_t character;  // from 0, in the encoding's units
};

class TextIndex {
 public:
  // `text` must outlive the index.
  TextIndex(std::string_view text, Encoding encoding);

  // The position of byte `offset` (clamped to the end of its line's text).
  Position at(size_t offset) const;
  // The byte offset of `p`; beyond a line's end, its end; beyond the last
  // line, the end of the text.
  size_t offsetOf(Position p) const;
  // The offset of the first byte of `line` (from 0), and of its end (before
  // its line end).
  size_t lineStart(uint32_t line) const;
  size_t lineEnd(uint32_t line) const;
  uint32_t lines() const { return static_cast<uint32_t>(starts_.size()); }
  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
  Encoding encoding_;
  std::vector<size_t> starts_;  // of each line
};

}  // namespace pexolin::lsp

#endif  // PEXOLIN_LSP_TEXT_INDEX_H_
