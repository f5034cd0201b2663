// --record: the answer file that --check reads, written for an input with
// the bytes pexolin would write for it.
#ifndef PEXOLIN_BATCH_RECORD_ANSWER_H_
#define PEXOLIN_BATCH_RECORD_ANSWER_H_

#include <string>
#include <string_view>

namespace pexolin::batch {

// What the temporary file of an answer NAME.out is named by:
// NAME.out.partial-PID-N, PID the writing process's, N a count.
inline constexpr char kTemporaryInfix[] = ".partial-";

// Writes `bytes` to answerPath(inputPath) through a temporary file in the
// same folder and a rename, so that a break or a full disk leaves no half
// answer there; an existing answer file stays as it is unless `overwrite`.
// Returns what went wrong, naming the file, or an empty string. Safe to call
// on several threads at once.
std::string recordAnswer(std::string_view inputPath, std::string_view bytes, bool overwrite);

// Removes the temporary files that the recordAnswer calls under way hold, by
// async-signal-safe calls only: for a break, which ends them.
void removeHeldTemporaries();

}  // namespace pexolin::batch

#endif  // PEXOLIN_BATCH_RECORD_ANSWER_H_
