#include "batch/file_warnings.h"

#include <algorithm>

#include "explain/explanation.h"
#include "explain/warnings.h"

namespace pexolin::batch {

WarnedOutcome solveWithWarnings(const char* path) {
  const Explanation explanation = explainFile(path);
  WarnedOutcome warned{explanation.outcome, {}};
  for (const Warning& warning : findWarnings(explanation)) {
    if (std::ranges::find(warned.kinds, warning.kind) == warned.kinds.end()) {
      warned.kinds.push_back(warning.kind);
    }
  }
  return warned;
}

}  // namespace pexolin::batch
