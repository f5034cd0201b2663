// Paths as the batch prints them: one line of output must be one file, and
// a name must not reach a terminal as its control bytes.
#ifndef PEXOLIN_BATCH_SHOWN_PATH_H_
#define PEXOLIN_BATCH_SHOWN_PATH_H_

#include <string>
#include <string_view>

namespace pexolin::batch {

// `path` as it is when it is not empty and holds only UTF-8 characters that
// are not control characters (C0, DEL, C1), nor a backslash or a double
// quote. Otherwise the path in double quotes, with \t, \n, \r, \\, \" and
// \xHH (always two hex digits) for every other control byte and every byte
// that is not part of a well-formed UTF-8 character.
std::string shownPath(std::string_view path);

// Appends `byte` as a C escape: \t, \n, \r, \\, \" or \xHH.
void appendEscaped(std::string& out, unsigned char byte);

}  // namespace pexolin::batch

#endif  // PEXOLIN_BATCH_SHOWN_PATH_H_
