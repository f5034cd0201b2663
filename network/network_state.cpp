/*
 * Defines one global network and a way to zero it whole, edge list included, which clearForRun
 * leaves as it is.
 */
#include "network/network_state.h"

namespace pexolin {

NetworkState Network;

void zeroNetworkState() { Network = NetworkState{}; }

}  // namespace pexolin
