// One file of a batch, solved by the engine exactly as pexolin would solve
// it, and turned into the text of its line.
#ifndef PEXOLIN_BATCH_SOLVE_FILE_H_
#define PEXOLIN_BATCH_SOLVE_FILE_H_

#include <memory>
#include <string>

#include "batch/file_record.h"
#include "batch/options.h"
#include "frame/run_state.h"

namespace pexolin {
class Explainer;
}

namespace pexolin::batch {

// What the solves of one worker thread reuse from file to
// file: a run's state and, for --warnings, explain's; each made on first use.
struct SolveSpace {
  // Both in file_warnings.cpp, where the explainer is a complete type.
  SolveSpace();
  ~SolveSpace();
  std::unique_ptr<RunState> state;
  std::unique_ptr<Explainer> explainer;
};

// The bytes pexolin would write for the input at `path`, CR LF included:
// its result line after a normal run, its stop message after a stop. Sets
// `*stopped` to whether it stopped. Both readings come from the host, as
// in pexolin.
std::string pexolinBytes(const char* path, bool* stopped, SolveSpace& space);

// The line for the input at `path`: the outcome without its CR LF, good when
// the run ended normally; with options.check, the comparison with the stored
// answer instead (see batch/check.h). With options.warnings or
// options.strict, a tab and the kinds of the file's warnings follow, by
// commas, or "-" for none; with options.strict a file with a warning is not
// good, and under --check its "ok" reads "FAIL warned". With options.record
// the answer file is written too; with options.json the line is one JSON
// object (doc/pexolin-batch.schema.json). The record carries its notes.
FileRecord solveFile(const char* path, const Options& options, SolveSpace& space);

}  // namespace pexolin::batch

#endif  // PEXOLIN_BATCH_SOLVE_FILE_H_
