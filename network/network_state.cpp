#include "network/network_state.h"

#include <cstring>

namespace pexolin {

NetworkState Network;

void zeroNetworkState() { std::memset(&Network, 0, sizeof Network); }

}  // namespace pexolin
