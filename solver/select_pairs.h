// Pair selection: a merge scan over the ordered edge list marks in PairMarks
// every pair whose edge joins two groups of nodes, until the merges number
// NodeCount - 1; on a joined verdict every negative-weight edge is marked too.
#ifndef PEXOLIN_SOLVER_SELECT_PAIRS_H_
#define PEXOLIN_SOLVER_SELECT_PAIRS_H_

#include "host/run_observer.h"
#include "network/network_state.h"

namespace pexolin {

enum class Verdict { Short, Joined };

// Requires a loaded and ordered `network`. Clears and fills PairMarks, sets
// NodeLabels and UnionCount, telling `observer` (or none) of each mark. Short only when the merges
// fall short of NodeCount - 1 taken in 16 bits, which happens for 0 nodes alone.
Verdict selectPairs(NetworkState& network, RunObserver* observer);

}  // namespace pexolin

#endif  // PEXOLIN_SOLVER_SELECT_PAIRS_H_
