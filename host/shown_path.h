// Names and bytes as every program prints them: one line of output must be
// one file or one diagnostic, and a name, a token or an argument must not
// reach a terminal as its control bytes. One escape for all of them.
#ifndef PEXOLIN_HOST_SHOWN_PATH_H_
#define PEXOLIN_HOST_SHOWN_PATH_H_

#include <string>
#include <string_view>

namespace pexolin {

// `path` as it is when it is not empty and holds only UTF-8 characters that
// are not control characters (C0, DEL, C1), nor a backslash or a double
// quote. Otherwise the path in double quotes, with \t, \n, \r, \\, \" and
// \xHH (always two upper-case hex digits) for every other control byte and
// every byte that is not part of a well-formed UTF-8 character.
std::string shownPath(std::string_view path);

// `text` (an argument of a command line) for the inside of double quotes:
// as shownPath quotes it, without the quotes around it.
std::string escapedText(std::string_view text);

// `bytes` (a token, a line of a file) for the inside of double quotes, in
// printable ASCII: bytes 32..126 stay, but for the backslash and the double
// quote; every other byte is escaped as appendEscaped does.
std::string escapedBytes(std::string_view bytes);

// The length of the well-formed UTF-8 character at the start of `bytes` (no
// overlong form, no surrogate, nothing past U+10FFFF), or 0 for none.
size_t utf8Length(std::string_view bytes);

// Appends `byte` as a C escape: \t, \n, \r, \\, \" or \xHH.
void appendEscaped(std::string& out, unsigned char byte);

}  // namespace pexolin

#endif  // PEXOLIN_HOST_SHOWN_PATH_H_
