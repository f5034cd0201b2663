#include "solver/charge_and_write.h"

#include "frame/runtime_stop.h"
#include "network/load_network.h"
#include "network/network_state.h"
#include "solver/result_file.h"
#include "textio/number_reader.h"

namespace pexolin {
namespace {

constexpr int32_t kInt16Min = -32768;
constexpr int32_t kInt16Max = 32767;

void chargeLines(NumberReader& reader) {
  // At most 65535 lines of at most 32768 each: the 32-bit total cannot
  // overflow, even if the file grew since the first reading.
  for (uint32_t i = 1; i <= Network.EdgeCount; ++i) {
    const int32_t a = reader.readNumber();
    checkRange(a, 0, 65535, Site::ChargeFrom);
    const int32_t b = reader.readNumber();
    checkRange(b, 0, 65535, Site::ChargeTo);
    const int32_t selectedCost = reader.readNumber();
    checkRange(selectedCost, kInt16Min, kInt16Max, Site::ChargeSelectedCost);
    const int32_t unselectedCost = reader.readNumber();
    checkRange(unselectedCost, kInt16Min, kInt16Max, Site::ChargeUnselectedCost);
    reader.skipLine();
    checkStatus(reader.status(), Site::ChargeEdgeLine);
    checkRange(b, 1, kMaxNodes, Site::ChargePairTo);
    checkRange(a, 1, kMaxNodes, Site::ChargePairFrom);
    Network.TotalCost += Network.PairMarks[a][b] ? selectedCost : unselectedCost;
  }
}

}  // namespace

void chargeAndWrite(FileSystem& fileSystem, Verdict verdict) {
  if (verdict == Verdict::Short) {
    static constexpr char kNoAnswer[] = "NU";
    writeResultLine(fileSystem, kNoAnswer, sizeof kNoAnswer - 1);
    return;
  }

  static NumberReader reader;  // its block buffer stays out of the stack
  // The header is read again: EdgeCount holds the number of edge lines once
  // more, without the completion pairs.
  openInputAndReadHeader(reader, fileSystem,
                         {Site::ChargeOpen, Site::ChargeNodeCount, Site::ChargeEdgeCount,
                          Site::ChargeHeader});
  chargeLines(reader);
  reader.close();
  checkStatus(reader.status(), Site::ChargeClose);

  char text[11];
  const uint32_t length = formatDecimal(Network.TotalCost, text);
  writeResultLine(fileSystem, text, length);
}

}  // namespace pexolin
