// --record: the answer file that --check reads, written for an input with
// the bytes pexolin would write for it.
#ifndef PEXOLIN_BATCH_RECORD_ANSWER_H_
#define PEXOLIN_BATCH_RECORD_ANSWER_H_

#include <string>
#include <string_view>

namespace pexolin::batch {

// Writes `bytes` to answerPath(inputPath) through a temporary file in the
// same folder and a rename, so that a break or a full disk leaves no half
// answer there; an existing answer file stays as it is unless `overwrite`.
// Returns what went wrong, naming the file, or an empty string.
std::string recordAnswer(std::string_view inputPath, std::string_view bytes, bool overwrite);

}  // namespace pexolin::batch

#endif  // PEXOLIN_BATCH_RECORD_ANSWER_H_
