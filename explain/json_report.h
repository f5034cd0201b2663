// The explanation for scripts: the same facts as the text, as one JSON object
// on one line. File bytes that are not UTF-8 (tokens, lines, the path) appear
// as the Latin-1 characters of their values, so the output is always valid
// JSON.
#ifndef PEXOLIN_EXPLAIN_JSON_REPORT_H_
#define PEXOLIN_EXPLAIN_JSON_REPORT_H_

#include <string>

#include "explain/explanation.h"

namespace pexolin {

// The object, without a line end. Keys: version, file, status, answer, stop,
// nodeCount, edgeLines, freePairs, selected, charges, otherFaults,
// moreOtherFaults, warnings, stopCause, warningCounts; the JSON
// Schema doc/pexolin-explain.schema.json describes them all.
std::string jsonReport(const Explanation& x);

}  // namespace pexolin

#endif  // PEXOLIN_EXPLAIN_JSON_REPORT_H_
