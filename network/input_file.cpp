#include "network/input_file.h"

#include "frame/runtime_stop.h"
#include "network/network_state.h"
#include "textio/number_reader.h"

namespace pexolin {
namespace {

// Static, so that its 64 KiB block stays off the stack; both readings share it.
NumberReader Input;

// Reads one number, tells a listener where its token lay, then checks it.
int32_t readChecked(Reading reading, Field field, uint32_t line, int32_t lo, int32_t hi,
                    Site site) {
  const int32_t value = Input.readNumber();
  if (RunObserver* const observer = runObserver()) {
    const uint64_t start = Input.tokenStart();
    observer->onNumber(reading, field, line, value, start,
                       static_cast<uint32_t>(Input.offset() - start));
  }
  checkRange(value, lo, hi, site);
  return value;
}

}  // namespace

void openInputAndReadHeader(FileSystem& fileSystem, const HeaderSites& sites) {
  Input.open(fileSystem, kInputFileName);
  checkStatus(Input.status(), sites.open);
  const int32_t nodes =
      readChecked(sites.reading, Field::NodeCount, 0, 0, kUint16Max, sites.nodeCount);
  Network.NodeCount = static_cast<uint16_t>(nodes);
  const int32_t lines =
      readChecked(sites.reading, Field::EdgeCount, 0, 0, kUint16Max, sites.edgeCount);
  Network.EdgeCount = static_cast<uint16_t>(lines);
  Input.skipLine();
  checkStatus(Input.status(), sites.header);
}

EdgeLine readEdgeLine(const EdgeLineSites& sites, uint32_t line) {
  EdgeLine e{};
  e.from = readChecked(sites.reading, Field::From, line, 0, sites.nodeMax, sites.from);
  e.to = readChecked(sites.reading, Field::To, line, 0, sites.nodeMax, sites.to);
  e.selectedCost = readChecked(sites.reading, Field::SelectedCost, line, kInt16Min, kInt16Max,
                               sites.selectedCost);
  e.unselectedCost = readChecked(sites.reading, Field::UnselectedCost, line, kInt16Min,
                                 kInt16Max, sites.unselectedCost);
  Input.skipLine();
  checkStatus(Input.status(), sites.line);
  return e;
}

void closeInput(Reading reading, Site site) {
  if (RunObserver* const observer = runObserver()) observer->onReadingEnd(reading, Input.offset());
  Input.close();
  checkStatus(Input.status(), site);
}

void abandonInput() { Input.abandon(); }

}  // namespace pexolin
