#include "network/network_state.h"

#include <cstddef>

namespace pexolin {

NetworkState Network;

void zeroNetworkState() {
  // A loop of plain stores rather than memset: on a block this size the C
  // library uses a string instruction, which callgrind counts once per byte.
  auto* const bytes = reinterpret_cast<unsigned char*>(&Network);
  // Unrolled: the clear is a fixed cost of every run, a third of it loop
  // overhead when rolled.
  #pragma GCC unroll 8
  for (size_t i = 0; i < sizeof Network; ++i) bytes[i] = 0;
}

}  // namespace pexolin
