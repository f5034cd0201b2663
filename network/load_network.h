// The load phase: reads the input file once and fills Network with the edge
// lines, the pairs they name, and a weight-0 edge for every pair of nodes
// 1..NodeCount that no line names.
#ifndef PEXOLIN_NETWORK_LOAD_NETWORK_H_
#define PEXOLIN_NETWORK_LOAD_NETWORK_H_

#include "frame/file_system.h"
#include "network/input_file.h"

namespace pexolin {

// Requires a zeroed Network. On return slots 1..EdgeCount hold the edge lines
// in file order, then the completion pairs (ascending first node, then second
// node). Bad input or a failed file operation ends in RuntimeStop.
void loadNetwork(FileSystem& fileSystem);

// How many completion pairs the last loadNetwork put behind the edge lines:
// the last slots up to EdgeCount. 0 before any load and after a stop in one.
uint16_t completionPairs();

}  // namespace pexolin

#endif  // PEXOLIN_NETWORK_LOAD_NETWORK_H_
