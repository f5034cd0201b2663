// The last phase: on a joined verdict, reads the input a second time and
// charges every edge line by the mark of its pair (the selected cost for a
// marked pair, the unselected one for any other), then writes the total; on a
// short verdict writes "NU" without reading again. A line whose bytes the
// second reading finds as the load read them is charged with the values the
// load kept (network/input_file.h).
#ifndef PEXOLIN_SOLVER_CHARGE_AND_WRITE_H_
#define PEXOLIN_SOLVER_CHARGE_AND_WRITE_H_

#include "frame/file_system.h"
#include "solver/select_pairs.h"

namespace pexolin {

// Requires PairMarks as selectPairs left them. The result file is created
// only after all reading is done, so any stop while reading leaves an
// earlier result file untouched. Every failure ends in RuntimeStop.
void chargeAndWrite(FileSystem& fileSystem, Verdict verdict);

}  // namespace pexolin

#endif  // PEXOLIN_SOLVER_CHARGE_AND_WRITE_H_
