#include "frame/program.h"

#include <unistd.h>

#include <csignal>

#include "frame/run_observer.h"
#include "network/load_network.h"
#include "network/network_state.h"
#include "solver/charge_and_write.h"
#include "solver/order_edges.h"
#include "solver/select_pairs.h"

namespace pexolin {
namespace {

constexpr int kBreakStatus = 255;

void onBreak(int /*signal*/) { ::_exit(kBreakStatus); }

void phaseEnded(Phase phase) {
  if (RunObserver* const observer = runObserver()) observer->onPhaseEnd(phase);
}

}  // namespace

bool installSignalHandlers() {
  bool installed = true;
  struct sigaction inherited = {};
  if (sigaction(SIGINT, nullptr, &inherited) != 0) return false;
  // A script's `trap '' INT`, or a shell starting a background job, asks its
  // children to ignore the break; that is theirs to decide.
  if (inherited.sa_handler != SIG_IGN) {
    struct sigaction action = {};
    action.sa_handler = onBreak;
    sigemptyset(&action.sa_mask);
    installed = sigaction(SIGINT, &action, nullptr) == 0;
    // A break blocked by the parent would wait for the run to end.
    sigset_t breakOnly;
    sigemptyset(&breakOnly);
    sigaddset(&breakOnly, SIGINT);
    installed = sigprocmask(SIG_UNBLOCK, &breakOnly, nullptr) == 0 && installed;
  }

  // A file-size limit must show as a failed write (EFBIG, 101), and a closed
  // standard output must not change a stop's exit status: neither signal may
  // kill the process.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  installed = sigaction(SIGXFSZ, &ignore, nullptr) == 0 && installed;
  installed = sigaction(SIGPIPE, &ignore, nullptr) == 0 && installed;
  return installed;
}

Verdict runPhases(FileSystem& fileSystem) {
  zeroNetworkState();
  loadNetwork(fileSystem);
  phaseEnded(Phase::Loaded);
  orderEdges();
  phaseEnded(Phase::Ordered);
  const Verdict verdict = selectPairs();
  phaseEnded(Phase::Selected);
  chargeAndWrite(fileSystem, verdict);
  phaseEnded(Phase::Charged);
  return verdict;
}

int runProgram(FileSystem& fileSystem) {
  runPhases(fileSystem);
  return 0;
}

}  // namespace pexolin
