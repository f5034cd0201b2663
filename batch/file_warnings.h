// The one place where the batch meets pexolin-explain: a file solved by
// explain's run, which is the engine's with a listener, for its outcome and
// the kinds of the warnings explain gives for it. The batch decides no
// warning itself.
#ifndef PEXOLIN_BATCH_FILE_WARNINGS_H_
#define PEXOLIN_BATCH_FILE_WARNINGS_H_

#include <memory>
#include <string>
#include <vector>

#include "frame/engine.h"

namespace pexolin {
class Explainer;
}

namespace pexolin::batch {

struct WarnedOutcome {
  RunOutcome outcome;              // pexolin's, as runEngine gives it
  std::vector<std::string> kinds;  // each kind once, in the order explain lists them
  std::string stopCause;           // the kind of the warning that explains a stop, if any
};

// One run over the file at `path`, read as pexolin reads its input, by
// `explainer` (made here on first use and kept for the next file).
WarnedOutcome solveWithWarnings(const char* path, std::unique_ptr<Explainer>& explainer);

}  // namespace pexolin::batch

#endif  // PEXOLIN_BATCH_FILE_WARNINGS_H_
