// The load phase: reads the input file once and fills Network with the edge
// lines, the pairs they name, and a weight-0 edge for every pair of nodes
// 1..NodeCount that no line names.
#ifndef PEXOLIN_NETWORK_LOAD_NETWORK_H_
#define PEXOLIN_NETWORK_LOAD_NETWORK_H_

#include "frame/check_sites.h"
#include "frame/file_system.h"
#include "textio/number_reader.h"

namespace pexolin {

inline constexpr char kInputFileName[] = "8-pexo~1.in";

// Where each step of opening the input and reading its header stops.
struct HeaderSites {
  Site open, nodeCount, edgeCount, header;
};

// Opens the input file with `reader` and reads the header line into
// Network.NodeCount and Network.EdgeCount (each 0..65535). Both readings of
// the input start here; a failure ends in RuntimeStop at the given site.
void openInputAndReadHeader(NumberReader& reader, FileSystem& fileSystem,
                            const HeaderSites& sites);

// Requires a zeroed Network. On return slots 1..EdgeCount hold the edge lines
// in file order, then the completion pairs (ascending first node, then second
// node). Bad input or a failed file operation ends in RuntimeStop.
void loadNetwork(FileSystem& fileSystem);

}  // namespace pexolin

#endif  // PEXOLIN_NETWORK_LOAD_NETWORK_H_
