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
constexpr EdgeLineSites kEdgeLineSites = {
    Reading::Charge,          kUint16Max,                 Site::ChargeFrom, Site::ChargeTo,
    Site::ChargeSelectedCost, Site::ChargeUnselectedCost, Site::ChargeEdgeLine};

void chargeLines() {
  // At most 65535 lines of at most 32768 each: the 32-bit total cannot
  // overflow, even if the file grew since the first reading.
  for (uint32_t i = 1; i <= Network.EdgeCount; ++i) {
    const EdgeLine line = readEdgeLine(kEdgeLineSites, i);
    checkRange(line.to, 1, kMaxNodes, Site::ChargePairTo);
    checkRange(line.from, 1, kMaxNodes, Site::ChargePairFrom);
    const bool selected = Network.PairMarks[line.from][line.to];
    Network.TotalCost += selected ? line.selectedCost : line.unselectedCost;
    if (RunObserver* const observer = runObserver()) {
      observer->onCharge(i, line.from, line.to, line.selectedCost, line.unselectedCost,
                         selected);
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
