// --check: an outcome held against the answer stored beside its input, byte
// for byte, CR LF included.
#ifndef PEXOLIN_BATCH_CHECK_H_
#define PEXOLIN_BATCH_CHECK_H_

#include <string>
#include <string_view>

#include "batch/file_record.h"

namespace pexolin::batch {

// Where the answer to an input is stored: NAME.in gives NAME.out; any other
// path gets ".out" appended.
std::string answerPath(std::string_view inputPath);

// Compares `found`, the bytes pexolin would write for the input at
// `inputPath` (its result line, or its stop message), with the stored
// answer. Good with the text "ok" when they are equal; otherwise "FAIL" and
// what was expected and found. A missing or unreadable answer is a failure.
FileRecord checkAgainstAnswer(std::string_view inputPath, std::string_view found);

// Bytes as a FAIL line shows them: a line of printable ASCII ending in CR LF
// as its text alone; anything else in double quotes with C escapes, cut after
// 64 bytes with "...".
std::string showBytes(std::string_view bytes);

}  // namespace pexolin::batch

#endif  // PEXOLIN_BATCH_CHECK_H_
