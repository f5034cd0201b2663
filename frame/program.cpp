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

void installSignalHandlers() {
  struct sigaction action = {};
  action.sa_handler = onBreak;
  sigemptyset(&action.sa_mask);
  // Installed, and unblocked, even where the break was inherited as ignored
  // or blocked: a break always ends the run.
  sigaction(SIGINT, &action, nullptr);
  sigset_t breakOnly;
  sigemptyset(&breakOnly);
  sigaddset(&breakOnly, SIGINT);
  sigprocmask(SIG_UNBLOCK, &breakOnly, nullptr);

  // A file-size limit must show as a failed write (EFBIG, 101), and a closed
  // standard output must not change a stop's exit status: neither signal may
  // kill the process.
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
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
