// What users trip over without a stop, most of which gives a wrong total with
// status 0: line ends, a byte-order mark, an early end, unread lines, cut or
// hexadecimal tokens, odd edge lines, and a selection that leaves groups
// apart. Found from the tokens the run reported and the file's bytes.
#ifndef PEXOLIN_EXPLAIN_WARNINGS_H_
#define PEXOLIN_EXPLAIN_WARNINGS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "explain/explanation.h"

namespace pexolin {

struct Warning {
  std::string kind;                   // "lf-line-ends", "byte-order-mark", "end-mark", ...
  std::optional<TextPosition> place;  // where it lies, as an editor counts
  std::string message;
  // It explains the stop, or (on a normal run) makes the total another one
  // than the file means: a report says it first.
  bool cause;
};

// Every warning for the run `x`: those that are a cause first, then kind by
// kind, each kind in file order.
std::vector<Warning> findWarnings(const Explanation& x);

}  // namespace pexolin

#endif  // PEXOLIN_EXPLAIN_WARNINGS_H_
