// Everything one run works on, in one object its caller owns: the network,
// the reader of the input with its block, what the first reading kept for the
// second, and the ordering's tables; about 500 KB, nothing allocated. pexolin
// keeps one in static storage; a companion may keep one per thread
// (value-initialized: std::make_unique<RunState>()), and runs on different
// states share nothing.
#ifndef PEXOLIN_FRAME_RUN_STATE_H_
#define PEXOLIN_FRAME_RUN_STATE_H_

#include "network/first_reading.h"
#include "network/input_file.h"
#include "network/network_state.h"
#include "solver/order_edges.h"

namespace pexolin {

struct RunState {
  NetworkState network;
  InputFile input;
  FirstReading firstReading;
  FastOrder order;
};

}  // namespace pexolin

#endif  // PEXOLIN_FRAME_RUN_STATE_H_
