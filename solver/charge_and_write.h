// The last phase: on a joined verdict, reads the input a second time and
// charges every edge line by the mark of its pair (the selected cost for a
// marked pair, the unselected one for any other), then writes the total; on a
// short verdict writes "NU" without reading again. A line whose bytes the
// second reading finds as the load read them is charged with the values the
// load kept (network/first_reading.h).
#ifndef PEXOLIN_SOLVER_CHARGE_AND_WRITE_H_
#define PEXOLIN_SOLVER_CHARGE_AND_WRITE_H_

#include <cstdint>

#include "host/file_system.h"
#include "host/run_observer.h"
#include "network/first_reading.h"
#include "network/input_file.h"
#include "network/network_state.h"
#include "solver/select_pairs.h"

namespace pexolin {

// Requires PairMarks as selectPairs left them, and `first` as the load left
// it. Adds the charges into network.TotalCost and returns the result line
// written, CR LF included, into `line` of kMaxResultLine bytes (its length).
// The result file is created only after all reading is done, so any stop
// while reading leaves an earlier result file untouched. Every failure stops.
uint32_t chargeAndWrite(FileSystem& fileSystem, InputFile& input, FirstReading& first,
                        NetworkState& network, Verdict verdict, RunObserver* observer, char* line);

}  // namespace pexolin

#endif  // PEXOLIN_SOLVER_CHARGE_AND_WRITE_H_
