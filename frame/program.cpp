#include "frame/program.h"

#include <signal.h>
#include <unistd.h>

#include "network/load_network.h"
#include "network/network_state.h"
#include "solver/charge_and_write.h"
#include "solver/order_edges.h"
#include "solver/select_pairs.h"

namespace pexolin {
namespace {

constexpr int kBreakStatus = 255;

void onBreak(int) { ::_exit(kBreakStatus); }

}  // namespace

void installBreakHandler() {
  struct sigaction action = {};
  action.sa_handler = onBreak;
  sigemptyset(&action.sa_mask);
  // Installed even where the break was inherited as ignored: a break always
  // ends the run.
  sigaction(SIGINT, &action, nullptr);
}

int runProgram(FileSystem& fileSystem) {
  zeroNetworkState();
  loadNetwork(fileSystem);
  orderEdges();
  const Verdict verdict = selectPairs();
  chargeAndWrite(fileSystem, verdict);
  return 0;
}

}  // namespace pexolin
