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

// The name a report gives standard input (pexolin-explain -): a mend for it
// names no file.
inline constexpr char kStandardInputName[] = "<stdin>";

enum class WarningKind : uint8_t {
  NotReadTwice,
  ChangedBetweenReadings,
  Utf16,
  LfLineEnds,
  ByteOrderMark,
  ShortLine,
  EndMark,
  EarlyEnd,
  TrailingData,
  LongToken,
  HexNumber,
  SelfLoop,
  RepeatedPair,
  NodeAboveCount,
  NotConnected,
};

// The stops a kind of warning can explain.
enum class Explains : uint8_t {
  None,
  SecondReadingStop,  // a stop of the second reading: the file was not the same
  StopInHead,         // a stop on a token in the file's first bytes, or on no token
  StopAfterIt,        // a stop on an edge line at or after the warning's line
  MissingNumber,      // a stop on a number that was not there
};

struct WarningKindInfo {
  WarningKind kind;
  const char* name;  // in text, diagnostics and JSON: "lf-line-ends"
  bool skewsTotal;   // on a normal run, the total is another one than the file means
  Explains explains;
};

// The row of `kind` in the table of warning kinds.
const WarningKindInfo& infoOf(WarningKind kind);
inline const char* kindName(WarningKind kind) { return infoOf(kind).name; }

struct Warning {
  WarningKind kind;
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
