// The explanation for a person, as plain text: on a stop the message, what
// was checked, the line with a caret under the token at fault and how to mend
// it; on a normal run the answer, the counts, the selected pairs and each
// line's charge; then the warnings.
#ifndef PEXOLIN_EXPLAIN_TEXT_REPORT_H_
#define PEXOLIN_EXPLAIN_TEXT_REPORT_H_

#include <string>

#include "explain/explanation.h"

namespace pexolin {

// The whole text. A stop's first line is the message exactly as pexolin
// prints it, CR LF included; every other line ends in LF.
std::string textReport(const Explanation& x);

}  // namespace pexolin

#endif  // PEXOLIN_EXPLAIN_TEXT_REPORT_H_
