#include "frame/program.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#else
#include <unistd.h>

#include <csignal>
#endif

#include "frame/runtime_stop.h"
#include "network/load_network.h"
#include "solver/charge_and_write.h"
#include "solver/order_edges.h"

namespace pexolin {
namespace {

constexpr int kBreakStatus = 255;

// A companion's clean-up before a break ends it; none for pexolin, which
// ends with kBreakStatus instead. Globals, as the handler has no other way
// to them; set once, before the handler is installed.
void (*breakCleanUp)() = nullptr;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
bool endByBreak = false;           // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

#ifdef _WIN32
BOOL WINAPI onBreak(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (breakCleanUp != nullptr) breakCleanUp();
  // FALSE passes the break on to the default handler, which ends the process.
  if (endByBreak) return FALSE;
  std::_Exit(kBreakStatus);
}
#else
void onBreak(int /*signal*/) {
  if (breakCleanUp != nullptr) breakCleanUp();
  if (!endByBreak) ::_exit(kBreakStatus);
  // SIGINT is blocked while its handler runs: the raise takes effect at the
  // return.
  static_cast<void>(signal(SIGINT, SIG_DFL));
  static_cast<void>(raise(SIGINT));
}
#endif

void phaseEnded(RunObserver* observer, Phase phase) {
  if (observer != nullptr) observer->onPhaseEnd(phase);
}

}  // namespace

#ifdef _WIN32
bool useBinaryStandardStreams() {
  // The C runtime's text mode would write a stop's CR LF as CR CR LF, every
  // message's LF as CR LF, and end a list read from standard input at a
  // Ctrl-Z: the bytes must be Linux's.
  return _setmode(_fileno(stdout), _O_BINARY) != -1 && _setmode(_fileno(stderr), _O_BINARY) != -1 &&
         _setmode(_fileno(stdin), _O_BINARY) != -1;
}

bool installSignalHandlers() {
  const bool binary = useBinaryStandardStreams();
  return SetConsoleCtrlHandler(onBreak, TRUE) != 0 && binary;
}
#else
bool useBinaryStandardStreams() { return true; }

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
#endif

bool installCompanionSignalHandlers(void (*cleanUp)()) {
  breakCleanUp = cleanUp;
  endByBreak = true;
  return installSignalHandlers();
}

ResultLine runPhases(RunState& state, FileSystem& fileSystem, RunObserver* observer) {
  clearForRun(state.network);
  const Loaded loaded =
      loadNetwork(fileSystem, state.input, state.firstReading, state.network, observer);
  phaseEnded(observer, Phase::Loaded);
  orderEdges(state.network, loaded.completionPairs, state.order);
  phaseEnded(observer, Phase::Ordered);
  ResultLine result{};
  result.verdict = selectPairs(state.network, observer);
  phaseEnded(observer, Phase::Selected);
  result.length = chargeAndWrite(fileSystem, state.input, state.firstReading, state.network,
                                 result.verdict, observer, result.text);
  phaseEnded(observer, Phase::Charged);
  return result;
}

int runProgram(FileSystem& fileSystem) {
  // Static: no heap, and nothing to set up at start beyond zeroed pages.
  static RunState state;
  try {
    runPhases(state, fileSystem, nullptr);
  } catch (const Stopped& stop) {
    RuntimeStop(stop);
  }
  return 0;
}

}  // namespace pexolin
