// Bytes of any kind (tokens and lines of a file that may not be text at all)
// made fit for output: as UTF-8 for JSON, which takes nothing else, and as
// one ASCII character per byte under which a caret lines up. Escaped bytes
// for a terminal are escapedBytes (host/shown_path.h).
#ifndef PEXOLIN_EXPLAIN_BYTE_TEXT_H_
#define PEXOLIN_EXPLAIN_BYTE_TEXT_H_

#include <string>
#include <string_view>

namespace pexolin {

// `bytes` as valid UTF-8: well-formed UTF-8 sequences stay as they are, every
// other byte becomes the character of its Latin-1 value (0xE9 becomes "é").
std::string utf8FromBytes(std::string_view bytes);

// Appends the code point `c` (no surrogate) as UTF-8.
void appendUtf8(std::string& out, char32_t c);

// One printable ASCII character for every byte, so that a caret line below
// it lines up: a tab becomes a blank, any other byte outside 32..126 a "?".
std::string caretAlignedBytes(std::string_view bytes);

}  // namespace pexolin

#endif  // PEXOLIN_EXPLAIN_BYTE_TEXT_H_
