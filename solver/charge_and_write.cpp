#include "solver/charge_and_write.h"

#include "frame/run_observer.h"
#include "frame/runtime_stop.h"
#include "network/input_file.h"
#include "network/network_state.h"
#include "solver/result_file.h"

namespace pexolin {
namespace {

constexpr HeaderSites kHeaderSites = {Reading::Charge, Site::ChargeOpen, Site::ChargeNodeCount,
                                      Site::ChargeEdgeCount, Site::ChargeHeader};
// Node numbers are only read as 16-bit counts here; the load's 0..255 is not
// checked again.
constexpr EdgeLineSites kEdgeLineSites = {Reading::Charge,          kUint16Max,
                                          Site::ChargeFrom,         Site::ChargeTo,
                                          Site::ChargeSelectedCost, Site::ChargeUnselectedCost,
                                          Site::ChargeEdgeLine};

// Charges edge line `i`, its values read.
void chargeLine(uint32_t i, const EdgeLine& line) {
  checkRange(line.to, 1, kMaxNodes, Site::ChargePairTo);
  checkRange(line.from, 1, kMaxNodes, Site::ChargePairFrom);
  const bool selected = Network.PairMarks[line.from][line.to];
  Network.TotalCost += selected ? line.selectedCost : line.unselectedCost;
  if (RunObserver* const observer = runObserver()) {
    observer->onCharge(i, line.from, line.to, line.selectedCost, line.unselectedCost, selected);
  }
}

void chargeLines() {
  // At most 65535 lines of at most 32768 each: the 32-bit total cannot
  // overflow, even if the file grew since the first reading.
  const uint32_t lines = Network.EdgeCount;
  for (uint32_t i = 1; i <= lines;) {
    const LoadedLine* taken = nullptr;
    const uint32_t n = takeLoadedLines(i, lines, &taken);
    for (uint32_t k = 0; k < n; ++k, ++i) {
      // The load's checks held these values to narrower ranges, the costs
      // are 16-bit by their type; the charging's own node checks are made
      // all the same, in their order.
      const LoadedLine& l = taken[k];
      const EdgeLine line{l.from, l.to, l.selectedCost, l.unselectedCost};
      checkRange(line.from, 0, kEdgeLineSites.nodeMax, kEdgeLineSites.from);
      checkRange(line.to, 0, kEdgeLineSites.nodeMax, kEdgeLineSites.to);
      chargeLine(i, line);
    }
    if (n == 0) {
      chargeLine(i, readEdgeLine(kEdgeLineSites, i));
      ++i;
    }
  }
}

}  // namespace

void chargeAndWrite(FileSystem& fileSystem, Verdict verdict) {
  if (verdict == Verdict::Joined) {
    // The header is read again: EdgeCount holds the number of edge lines once
    // more, without the completion pairs.
    openInputAndReadHeader(fileSystem, kHeaderSites);
    chargeLines();
    closeInput(Reading::Charge, Site::ChargeClose);
  }
  char line[kMaxResultLine];
  const uint32_t length = formatResultLine(verdict, Network.TotalCost, line);
  writeResultLine(fileSystem, line, length);
}

}  // namespace pexolin
