// The load phase: reads the input file once and fills the network with the
// edge lines, the pairs they name, and a weight-0 edge for every pair of nodes
// 1..NodeCount that no line names.
#ifndef PEXOLIN_NETWORK_LOAD_NETWORK_H_
#define PEXOLIN_NETWORK_LOAD_NETWORK_H_

#include <cstdint>

#include "host/file_system.h"
#include "host/run_observer.h"
#include "network/first_reading.h"
#include "network/input_file.h"
#include "network/network_state.h"

namespace pexolin {

// What the load hands on besides the network.
struct Loaded {
  uint16_t completionPairs;  // the weight-0 edges behind them, the last slots up to EdgeCount
};

// Requires a zeroed `network`. Reads the input of `fileSystem` through
// `input`, keeping what it read in `first` for the second reading. On return
// slots 1..EdgeCount hold the edge lines in file order, then the completion
// pairs (ascending first node, then second node), and NamedPairs the pairs
// the lines name. Bad input or a failed file operation stops.
Loaded loadNetwork(FileSystem& fileSystem, InputFile& input, FirstReading& first,
                   NetworkState& network, RunObserver* observer);

// The completion's two ways of appending a weight-0 edge (i, j), in the slots
// after `count`, for every j in i+1..last that NamedPairs does not hold, with
// `count` raised to the last slot used. The checked way stops with 201 at
// the completion's slot check once a pair finds no slot; the fitting way,
// which checks nothing, requires count + (last - i) <= kMaxEdges and may
// write the slot after the last one it keeps.
void completeRowChecked(NetworkState& network, int32_t i, int32_t last, uint32_t& count);
void completeRowFitting(NetworkState& network, int32_t i, int32_t last, uint32_t& count);

}  // namespace pexolin

#endif  // PEXOLIN_NETWORK_LOAD_NETWORK_H_
