#include "solver/charge_and_write.h"

#include "host/stop.h"
#include "solver/result_file.h"

namespace pexolin {
namespace {

constexpr HeaderSites kHeaderSites =
    headerSites(Reading::Charge, Site::ChargeOpen, Site::ChargeNodeCount, Site::ChargeEdgeCount,
                Site::ChargeHeader);
constexpr EdgeLineSites kEdgeLineSites =
    edgeLineSites(Reading::Charge, Site::ChargeFrom, Site::ChargeTo, Site::ChargeSelectedCost,
                  Site::ChargeUnselectedCost, Site::ChargeEdgeLine);

// Charges edge line `i`, its values read.
void chargeLine(NetworkState& network, RunObserver* observer, uint32_t i, const EdgeLine& line) {
  check<Site::ChargePairTo>(line.to);
  check<Site::ChargePairFrom>(line.from);
  const bool selected = network.PairMarks[line.from][line.to];
  // The mark as an index, not a branch: marks follow no pattern, and a
  // branch on them would be guessed wrong on every other line.
  const int32_t charges[2] = {line.unselectedCost, line.selectedCost};
  network.TotalCost += charges[selected ? 1 : 0];
  if (observer != nullptr) {
    observer->onCharge(i, line.from, line.to, line.selectedCost, line.unselectedCost, selected);
  }
}

// Charges the `lines` edge lines the second reading's header counts.
void chargeLines(InputFile& input, const FirstReading& first, NetworkState& network,
                 RunObserver* observer, uint32_t lines) {
  // At most 65535 lines of at most 32768 each: the 32-bit total cannot
  // overflow, even if the file grew since the first reading.
  for (uint32_t i = 1; i <= lines;) {
    const LoadedLine* taken = nullptr;
    const uint32_t n = input.takeUnchangedLines(i, lines, first, &taken);
    for (uint32_t k = 0; k < n; ++k, ++i) {
      // The load's checks held these values to narrower ranges, the costs
      // are 16-bit by their type; the charging's own node checks are made
      // all the same, in their order.
      const LoadedLine& l = taken[k];
      const EdgeLine line{l.from, l.to, l.selectedCost, l.unselectedCost};
      check<Site::ChargeFrom>(line.from);
      check<Site::ChargeTo>(line.to);
      chargeLine(network, observer, i, line);
    }
    if (n == 0) {
      chargeLine(network, observer, i, input.readEdgeLine(kEdgeLineSites, i));
      ++i;
    }
  }
}

}  // namespace

uint32_t chargeAndWrite(FileSystem& fileSystem, InputFile& input, FirstReading& first,
                        NetworkState& network, Verdict verdict, RunObserver* observer, char* line) {
  if (verdict == Verdict::Joined) {
    // The header is read again; its edge count, not the load's slots, says
    // how many lines there are to charge.
    const Header header =
        input.openAndReadHeader(first.comparing(fileSystem), kHeaderSites, observer);
    chargeLines(input, first, network, observer, header.edgeCount);
    input.close(Reading::Charge, Site::ChargeClose);
  }
  const uint32_t length = formatResultLine(verdict, network.TotalCost, line);
  writeResultLine(fileSystem, line, length);
  return length;
}

}  // namespace pexolin
