// The input's bytes as a text editor shows them: a line ends at LF, CR LF or
// a lone CR, and columns count bytes from 1. pexolin itself knows no lone LF
// as a line end; these positions are for the person who opens the file.
#ifndef PEXOLIN_EXPLAIN_TEXT_LINES_H_
#define PEXOLIN_EXPLAIN_TEXT_LINES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pexolin {

struct TextPosition {
  uint32_t line;    // from 1
  uint32_t column;  // from 1, in bytes
  bool operator==(const TextPosition&) const = default;
};

class TextLines {
 public:
  explicit TextLines(std::string bytes = {});

  const std::string& bytes() const { return bytes_; }

  // Where byte `offset` lies. An offset at or beyond the end is the place
  // just behind the last byte (on a line of its own after a final line end).
  TextPosition at(uint64_t offset) const;

  // Line `line` (from 1) without its line end; empty beyond the last line.
  std::string_view text(uint32_t line) const;

  // The offset where line `line` (from 1) starts; the size of the file
  // beyond the last line.
  uint64_t start(uint32_t line) const;

  // Lines, counting the empty one after a final line end.
  uint32_t count() const { return static_cast<uint32_t>(starts_.size()); }

 private:
  std::string bytes_;
  std::vector<uint64_t> starts_;  // starts_[i] is where line i + 1 starts
};

}  // namespace pexolin

#endif  // PEXOLIN_EXPLAIN_TEXT_LINES_H_
