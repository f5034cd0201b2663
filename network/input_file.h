// The input file's two readings, the load and the charging, read it through
// one reader and the same two statements: the header line and an edge line.
// Each statement reads its numbers, checks each value as soon as it is read,
// skips the rest of the line and checks the file status, stopping at the
// sites of its reading. The load keeps the bytes it read and the values of
// its edge lines; the charging still reads every byte, compares them with
// the kept ones, and takes the values of the lines it finds unchanged.
#ifndef PEXOLIN_NETWORK_INPUT_FILE_H_
#define PEXOLIN_NETWORK_INPUT_FILE_H_

#include <cstdint>

#include "frame/check_sites.h"
#include "frame/file_system.h"
#include "frame/run_observer.h"

namespace pexolin {

inline constexpr char kInputFileName[] = "8-pexo~1.in";

inline constexpr int32_t kInt16Min = -32768;
inline constexpr int32_t kInt16Max = 32767;
inline constexpr int32_t kUint16Max = 65535;

// Where each step of opening the input and reading its header stops.
struct HeaderSites {
  Reading reading;
  Site open, nodeCount, edgeCount, header;
};

// Where each check of an edge line stops, and the range its node numbers
// must lie in when read.
struct EdgeLineSites {
  Reading reading;
  int32_t nodeMax;
  Site from, to, selectedCost, unselectedCost, line;
};

struct EdgeLine {
  int32_t from, to, selectedCost, unselectedCost;
};

// Opens the input file and reads the header line into Network.NodeCount and
// Network.EdgeCount (each 0..65535). Requires that the input is not open.
// A failure ends in RuntimeStop at the given site.
void openInputAndReadHeader(FileSystem& fileSystem, const HeaderSites& sites);

// Reads edge line `line` (from 1): the two nodes, each 0..sites.nodeMax, the
// two costs, each 16-bit signed, then the rest of the line. A failure ends in
// RuntimeStop at the given site.
EdgeLine readEdgeLine(const EdgeLineSites& sites, uint32_t line);

// What the load read of an edge line, kept for the charging.
struct LoadedLine {
  int16_t from, to;  // the load takes only 0..255
  int16_t selectedCost, unselectedCost;
  uint32_t end;  // the file offset behind the line, if within the kept bytes
};

// In the load, with no listener: reads edge lines `line`..`last` (from 1,
// last <= kMaxEdges) for as long as each has the common form and values that
// pass every check of the load, nodes 1..kMaxNodes among them. Keeps them
// as readEdgeLine would, points *lines at the first and returns how many
// there are (0: the next one must go through readEdgeLine, which stops where
// it fails).
uint32_t readPlainEdgeLines(uint32_t line, uint32_t last, const LoadedLine** lines);

// In the charging, with no listener: edge lines `line`..`last` (from 1) as
// far as the second reading can take them from the load, which read the very
// same bytes up to the end of each, so that reading them again would give
// the same values. Moves the input past them, points *lines at the first,
// and returns how many there are (0: the next one must be read).
uint32_t takeLoadedLines(uint32_t line, uint32_t last, const LoadedLine** lines);

// Closes the input; a failure ends in RuntimeStop at `site`.
void closeInput(Reading reading, Site site);

// Closes the input if a stop left it open, without a word.
void abandonInput();

}  // namespace pexolin

#endif  // PEXOLIN_NETWORK_INPUT_FILE_H_
