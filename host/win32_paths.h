// Paths on Windows: the programs hold every path as the UTF-8 the user typed
// and hand the wide-character calls its UTF-16, so that a name in any script
// opens whatever the code page. A long path (one that the plain calls would
// refuse) goes through the \\?\ form.
#ifndef PEXOLIN_HOST_WIN32_PATHS_H_
#define PEXOLIN_HOST_WIN32_PATHS_H_

#include <string>
#include <string_view>

namespace pexolin {

// `text` (UTF-8) as UTF-16; bytes that are no UTF-8 become U+FFFD.
std::wstring wideText(std::string_view text);

// `text` (UTF-16) as UTF-8; a lone surrogate becomes U+FFFD.
std::string utf8Text(std::wstring_view text);

// The UTF-16 path to give a wide-character call for `path`: as typed, or,
// when it is too long for the plain form, made absolute with \\?\ before it.
std::wstring widePath(std::string_view path);

}  // namespace pexolin

#endif  // PEXOLIN_HOST_WIN32_PATHS_H_
