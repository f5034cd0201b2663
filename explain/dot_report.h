// The network as a Graphviz drawing (DOT), ready for `dot -Tsvg`.
//
// A small network is drawn whole: nodes 1..NodeCount, named nodes above it
// set apart, one edge per named pair, the merges bold, the negative pairs
// selected besides them blue, the others dashed, and free pairs only where
// they were selected. Each edge says its lines' two costs, weight and charge.
// Beyond kReadablePairs pairs such a drawing is a hairball that dot may take
// hours to lay out, so by default only the merges are drawn, as a tree, and
// the label counts what was left out. A legend in the label explains every
// style that the drawing uses.
#ifndef PEXOLIN_EXPLAIN_DOT_REPORT_H_
#define PEXOLIN_EXPLAIN_DOT_REPORT_H_

#include <cstddef>
#include <string>

#include "explain/explanation.h"

namespace pexolin {

// The most pairs drawn whole by default.
inline constexpr size_t kReadablePairs = 40;

enum class DotPairs {
  Readable,  // every pair of a small network; only the merges of a larger one
  All,       // every pair, laid out by a force-directed engine when there are many
};

// The drawing. After a stop it shows the edge lines read whole so far, none
// selected, under the stop message and the line at fault.
std::string dotReport(const Explanation& x, DotPairs choice = DotPairs::Readable);

}  // namespace pexolin

#endif  // PEXOLIN_EXPLAIN_DOT_REPORT_H_
