// The network as a Graphviz drawing (DOT), ready for `dot -Tsvg`: nodes
// 1..NodeCount, named nodes above it set apart, one edge per named pair
// labelled with its weight, selected pairs bold and the others dashed, and
// free pairs only where they were selected.
#ifndef PEXOLIN_EXPLAIN_DOT_REPORT_H_
#define PEXOLIN_EXPLAIN_DOT_REPORT_H_

#include <string>

#include "explain/explanation.h"

namespace pexolin {

// The whole graph. After a stop it shows the edge lines read whole so far,
// none selected, under the stop message.
std::string dotReport(const Explanation& x);

}  // namespace pexolin

#endif  // PEXOLIN_EXPLAIN_DOT_REPORT_H_
