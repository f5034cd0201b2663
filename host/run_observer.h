// What a run can tell a listener about itself: where each number's token lay
// in the input, which edges merged and in what order, what each edge line was
// charged. pexolin itself has no listener; every report then costs one test
// of a null pointer. A listener only watches: whether there is one never
// changes which code reads the file or decides anything; it must not touch
// the run's state or the file system, and it must not throw.
#ifndef PEXOLIN_HOST_RUN_OBSERVER_H_
#define PEXOLIN_HOST_RUN_OBSERVER_H_

#include <cstdint>

#include "host/check_sites.h"

namespace pexolin {

// The ends of the phases, in the order they come.
enum class Phase : uint8_t { Loaded, Ordered, Selected, Charged };

class RunObserver {
 public:
  virtual ~RunObserver() = default;

  // A number was read, before any check of it. `line` is 0 for the header,
  // else the edge line's index from 1. The token covered the file's bytes
  // [tokenOffset, tokenOffset + tokenLength), a bad one included; a length of
  // 0 means none was left (the end of the file or the end-of-file mark), and
  // the value is 0. A read that a failed statement skips (the status already
  // set) is not reported: it reads nothing.
  virtual void onNumber(Reading /*reading*/, Field /*field*/, uint32_t /*line*/, int32_t /*value*/,
                        uint64_t /*tokenOffset*/, uint32_t /*tokenLength*/) {}

  // An edge line of the usual form (textio/line_of_four.h) was read in one
  // go, before any check of its numbers. It starts at file offset `start`,
  // and `bytes` holds it from there (and 40 bytes at least), for the call
  // only. Unless a listener takes the line whole, the default (defined
  // beside the reader, in textio/) tells its four numbers one by one, with
  // their tokens.
  virtual void onLineOfFour(Reading reading, uint32_t line, const int32_t (&values)[4],
                            uint64_t start, const uint8_t* bytes);

  // The second reading found the bytes of edge lines first .. first + count
  // - 1 as the first reading read them, up to and including the byte behind
  // each, and took their values from it: their tokens are the load's.
  virtual void onLinesTaken(uint32_t /*first*/, uint32_t /*count*/) {}

  // A reading closes the input; nothing from `offset` on was consumed.
  virtual void onReadingEnd(Reading /*reading*/, uint64_t /*offset*/) {}

  // The load stored edge line `line` (from 1) with `weight`; told for every
  // stored line once the load has ended.
  virtual void onEdgeWeight(uint32_t /*line*/, int32_t /*weight*/) {}

  // The load ended with `pairs` weight-0 edges for the pairs no line named.
  virtual void onCompletion(uint32_t /*pairs*/) {}

  // The merge scan joined two groups with the edge (from, to, weight) in
  // `slot` of the ordered list; `unionCount` counts this merge.
  virtual void onMerge(uint32_t /*slot*/, uint8_t /*from*/, uint8_t /*to*/, int32_t /*weight*/,
                       uint16_t /*unionCount*/) {}

  // A negative edge's pair was marked after the scan (merged or not).
  virtual void onNegativeMark(uint32_t /*slot*/, uint8_t /*from*/, uint8_t /*to*/,
                              int32_t /*weight*/) {}

  // Edge line `line` (from 1) of the second reading was charged.
  virtual void onCharge(uint32_t /*line*/, int32_t /*from*/, int32_t /*to*/,
                        int32_t /*selectedCost*/, int32_t /*unselectedCost*/, bool /*selected*/) {}

  // A phase ran to its end.
  virtual void onPhaseEnd(Phase /*phase*/) {}
};

}  // namespace pexolin

#endif  // PEXOLIN_HOST_RUN_OBSERVER_H_
