// The explanation for a person, as plain text: on a stop the message, what
// was checked, the line with a caret under the token at fault and how to mend
// it; on a normal run the answer, the counts, the selected pairs and each
// line's charge; then the warnings.
#ifndef PEXOLIN_EXPLAIN_TEXT_REPORT_H_
#define PEXOLIN_EXPLAIN_TEXT_REPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "explain/explanation.h"
#include "explain/warnings.h"

namespace pexolin {

// The warnings of one kind the command line shows (and Python keeps) for a
// file before it only counts the rest.
inline constexpr size_t kWarningsPerKind = 10;

struct TextOptions {
  // The warnings of one kind shown before a line that counts the rest, so
  // that one fault repeated on every line cannot bury the others; 0 shows
  // every warning.
  size_t warningsPerKind = 0;
  // Terminal colours (SGR escapes), as compilers give them: the place in
  // bold, "error" red, "warning" magenta, the caret green.
  bool color = false;
};

// The whole text. A stop's first line is the message exactly as pexolin
// prints it, CR LF included; every other line ends in LF.
std::string textReport(const Explanation& x, const TextOptions& options = {});
// The same, from the warnings findWarnings(x) gave.
std::string textReport(const Explanation& x, const std::vector<Warning>& warnings,
                       const TextOptions& options);

// The errors a report of `x` tells of: the stop and every fault further on.
uint64_t errorCount(const Explanation& x);

// The closing line compilers give: "lf.in: 1 error, 3 warnings", or with
// `subject` "3 files", "3 files: 2 errors, 5 warnings".
std::string summaryLine(const std::string& subject, uint64_t errors, uint64_t warnings);

// `n` with a comma between groups of three digits: 1,816.
std::string groupedNumber(uint64_t n);

}  // namespace pexolin

#endif  // PEXOLIN_EXPLAIN_TEXT_REPORT_H_
