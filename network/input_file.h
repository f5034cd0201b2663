// The input file's two readings, the load and the charging, read it through
// one reader and the same two statements: the header line and an edge line.
// Each statement reads its numbers, checks each value as soon as it is read,
// skips the rest of the line and checks the file status, stopping at the
// sites of its reading. Whoever listens hears of every token where it lay,
// whichever way it was read.
#ifndef PEXOLIN_NETWORK_INPUT_FILE_H_
#define PEXOLIN_NETWORK_INPUT_FILE_H_

#include <cstdint>

#include "host/check_sites.h"
#include "host/file_names.h"
#include "host/file_system.h"
#include "host/run_observer.h"
#include "network/first_reading.h"
#include "textio/number_reader.h"

namespace pexolin {

// Where each step of opening the input and reading its header stops, and
// the range of each count (from kCheckSites, by headerSites).
struct HeaderSites {
  Reading reading;
  Site open, nodeCount, edgeCount, header;
  Range nodeCountRange, edgeCountRange;
};

// Where each check of an edge line stops, and the range of each value when
// read (from kCheckSites, by edgeLineSites).
struct EdgeLineSites {
  Reading reading;
  Site from, to, selectedCost, unselectedCost, line;
  Range ranges[4];  // of from, to, selectedCost, unselectedCost
};

constexpr HeaderSites headerSites(Reading reading, Site open, Site nodeCount, Site edgeCount,
                                  Site header) {
  return {reading, open, nodeCount, edgeCount, header, rangeOf(nodeCount), rangeOf(edgeCount)};
}

constexpr EdgeLineSites edgeLineSites(Reading reading, Site from, Site to, Site selectedCost,
                                      Site unselectedCost, Site line) {
  return {reading,
          from,
          to,
          selectedCost,
          unselectedCost,
          line,
          {rangeOf(from), rangeOf(to), rangeOf(selectedCost), rangeOf(unselectedCost)}};
}

// The header's two values, each 0..65535.
struct Header {
  uint16_t nodeCount, edgeCount;
};

struct EdgeLine {
  int32_t from, to, selectedCost, unselectedCost;
};

class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens the input file of `fileSystem` and reads the header line, telling
  // `observer` (or none) of each number. Requires that the input is not open.
  // A failure stops at the given site.
  Header openAndReadHeader(FileSystem& fileSystem, const HeaderSites& sites, RunObserver* observer);

  // The two halves of openAndReadHeader: a reading of `reading` opened,
  // failing at `site`, then the header line read. Reading on after a stop
  // starts with open() where the next statement is, the header or an edge line.
  void open(FileSystem& fileSystem, Reading reading, Site site, RunObserver* observer);
  Header readHeader(const HeaderSites& sites);

  // Reads edge line `line` (from 1): the two nodes and the two costs, each
  // checked against its range in `sites`, then the rest of the line. A
  // failure stops at the given site.
  EdgeLine readEdgeLine(const EdgeLineSites& sites, uint32_t line);

  // In the load: reads edge lines `line`..`last` (from 1, last <= kMaxEdges)
  // for as long as each has the common form and values that pass every check
  // of the load, nodes 1..kMaxNodes among them, and keeps them in `first`.
  // Returns how many there are; 0: the next one must go through
  // readEdgeLine, which stops where it fails.
  uint32_t readPlainEdgeLines(uint32_t line, uint32_t last, FirstReading& first);

  // In the charging: edge lines `line`..`last` (from 1) as far as `first`
  // holds them from these very bytes. Moves the input past them, points
  // *lines at the first and returns how many there are (0: the next one must
  // be read).
  uint32_t takeUnchangedLines(uint32_t line, uint32_t last, const FirstReading& first,
                              const LoadedLine** lines);

  // The file offset of the next byte to read.
  uint64_t offset() const { return reader_.offset(); }

  // Closes the input; a failure stops at `site`.
  void close(Reading reading, Site site);

  // Closes the input if a stop left it open, without a word.
  void abandon() { reader_.abandon(); }

 private:
  int32_t readChecked(Field field, uint32_t line, Range range, Site site);
  // Tells the listener of a line of the common form that began at `start`
  // and that the load kept as `kept`; returns the file offset behind it.
  uint64_t tellLineOfFour(uint32_t line, uint64_t start, const LoadedLine& kept);

  NumberReader reader_;
  RunObserver* observer_ = nullptr;
  Reading reading_ = Reading::Load;
};

}  // namespace pexolin

#endif  // PEXOLIN_NETWORK_INPUT_FILE_H_
