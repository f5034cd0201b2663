/*
 * Runs one file through an explainer and boils the explanation down to the run's outcome, its
 * distinct warning kinds and, for a stopped run, the kind of the warning that caused the stop.
 */
#include "batch/file_warnings.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "batch/solve_file.h"
#include "explain/explain.h"
#include "host/path_file_system.h"

namespace pexolin::batch {

SolveSpace::SolveSpace() = default;
SolveSpace::~SolveSpace() = default;

WarnedOutcome solveWithWarnings(const char* path, std::unique_ptr<Explainer>& explainer) {
  if (!explainer) explainer = std::make_unique<Explainer>();
  PathFileSystem fileSystem(path);
  const Explanation explanation = explainer->explain(fileSystem, path, Detail::Warnings);
  WarnedOutcome warned{explanation.outcome, {}, {}};
  const std::vector<Warning> warnings = findWarnings(explanation);
  // Explain lists the warning that explains a stop first.
  if (explanation.stop && !warnings.empty() && warnings[0].cause) {
    warned.stopCause = kindName(warnings[0].kind);
  }
  for (const Warning& warning : warnings) {
    const std::string kind = kindName(warning.kind);
    // Keeps the first warning of each kind, in list order: kinds A, B, A become A, B.
    if (std::ranges::find(warned.kinds, kind) == warned.kinds.end()) {
      warned.kinds.push_back(kind);
    }
  }
  return warned;
}

}  // namespace pexolin::batch
