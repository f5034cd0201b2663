// What a run can tell a listener about itself: where each number's token lay
// in the input, which edges merged and in what order, what each edge line was
// charged. pexolin itself has no listener; every report then costs one test
// of a null pointer. A listener only watches: it must not touch Network or
// the file system, and it must not throw.
#ifndef PEXOLIN_FRAME_RUN_OBSERVER_H_
#define PEXOLIN_FRAME_RUN_OBSERVER_H_

#include <cstdint>

#include "network/network_state.h"

namespace pexolin {

// The two readings of the input file.
enum class Reading : uint8_t { Load, Charge };

// What a number read from the input becomes.
enum class Field : uint8_t { NodeCount, EdgeCount, From, To, SelectedCost, UnselectedCost };

// The ends of the phases, in the order they come.
enum class Phase : uint8_t { Loaded, Ordered, Selected, Charged };

class RunObserver {
 public:
  virtual ~RunObserver() = default;

  // A number was read, before any check of it. `line` is 0 for the header,
  // else the edge line's index from 1. The token covered the file's bytes
  // [tokenOffset, tokenOffset + tokenLength); a length of 0 means none was
  // left (the end of the file or the end-of-file mark), and the value is 0.
  // After a failed read the offsets are not meaningful.
  virtual void onNumber(Reading /*reading*/, Field /*field*/, uint32_t /*line*/, int32_t /*value*/,
                        uint64_t /*tokenOffset*/, uint32_t /*tokenLength*/) {}

  // A reading closes the input; nothing from `offset` on was consumed.
  virtual void onReadingEnd(Reading /*reading*/, uint64_t /*offset*/) {}

  // The merge scan joined two groups with the edge in `slot` (of the ordered
  // list); `unionCount` counts this merge.
  virtual void onMerge(uint32_t /*slot*/, const Edge& /*edge*/, uint16_t /*unionCount*/) {}

  // A negative edge's pair was marked after the scan (merged or not).
  virtual void onNegativeMark(uint32_t /*slot*/, const Edge& /*edge*/) {}

  // Edge line `line` (from 1) of the second reading was charged.
  virtual void onCharge(uint32_t /*line*/, int32_t /*from*/, int32_t /*to*/,
                        int32_t /*selectedCost*/, int32_t /*unselectedCost*/, bool /*selected*/) {}

  // A phase ran to its end; Network holds what it left.
  virtual void onPhaseEnd(Phase /*phase*/) {}
};

// The listener of the runs to come, or nullptr (the start-up value).
extern RunObserver* ActiveRunObserver;
inline void setRunObserver(RunObserver* observer) { ActiveRunObserver = observer; }
inline RunObserver* runObserver() { return ActiveRunObserver; }

}  // namespace pexolin

#endif  // PEXOLIN_FRAME_RUN_OBSERVER_H_
