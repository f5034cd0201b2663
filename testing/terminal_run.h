// Runs a command with standard error (and, when asked, standard output) on
// a pseudo terminal, as a user's shell would, for the tests of what a
// program shows only on a terminal. What the terminal showed comes back.
#ifndef PEXOLIN_TESTING_TERMINAL_RUN_H_
#define PEXOLIN_TESTING_TERMINAL_RUN_H_

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace pexolin {

struct TerminalRun {
  int status;            // the exit status, or -1
  std::string terminal;  // what the command wrote to the terminal
};

// Appends what the terminal gives next to `into`; false once every holder
// of it has closed it (EIO).
inline bool readTerminal(int master, std::string& into) {
  char block[4096];
  for (;;) {
    const ssize_t n = read(master, block, sizeof block);
    if (n > 0) {
      into.append(block, static_cast<size_t>(n));
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

// Runs `command` with sh in `dir`: standard error on the terminal, and
// standard output too when `outputToo` (else the command redirects it).
// Standard input is /dev/null.
inline TerminalRun runOnTerminal(const std::string& dir, const std::string& command,
                                 bool outputToo) {
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
  if (child < 0) return {-1, "forkpty failed"};
  if (child == 0) {
    const int none = open("/dev/null", O_RDWR);
    dup2(none, STDIN_FILENO);
    if (!outputToo) dup2(none, STDOUT_FILENO);
    if (chdir(dir.c_str()) != 0) _exit(127);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  TerminalRun run{-1, ""};
  while (readTerminal(master, run.terminal)) {
  }
  close(master);
  int wait = 0;
  while (waitpid(child, &wait, 0) < 0 && errno == EINTR) {
  }
  run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
  return run;
}

// Opens `fifo` for writing once a reader has it open (within a minute), or
// returns -1.
inline int openOnceRead(const std::string& fifo) {
  for (int tries = 0; tries < 6000; ++tries) {
    const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 || errno != ENXIO) return fd;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

// Runs `command` with bash in `dir`, every stream on a pseudo terminal, as a
// user's interactive loop would, and types Ctrl-C once `ready` (called with
// what the terminal has shown so far, as often as it grows) is true. The
// status is bash's, as its parent shell sees it (128 + N for a signal N).
// A shell holds the terminal until the test has read all that came, since a
// terminal's end may drop what it still holds. A minute at most after the
// Ctrl-C, whatever is still running is killed.
inline TerminalRun breakOnTerminal(const std::string& dir, const std::string& command,
                                   const std::function<bool(const std::string&)>& ready) {
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
  if (child < 0) return {-1, "forkpty failed"};
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    // The trap, not an ignored break, which bash would inherit. noflsh: a
    // terminal empties its output queue a moment after it sends the break,
    // and with it what a quick handler wrote in that moment.
    execl("/bin/sh", "sh", "-c",
          "stty noflsh; trap : INT; bash -c \"$1\"; echo \"[status $?]\"; read line", "sh",
          command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  TerminalRun run{-1, ""};
  bool sent = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  size_t status = std::string::npos;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!sent && ready(run.terminal)) {
      sent = write(master, "\x03", 1) == 1;
      deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    }
    status = run.terminal.find("[status ");
    if (status != std::string::npos && run.terminal.find(']', status) != std::string::npos) break;
    pollfd wait = {master, POLLIN, 0};
    if (poll(&wait, 1, 100) == 0) continue;
    if (!readTerminal(master, run.terminal)) break;
  }
  if (status != std::string::npos) run.status = std::atoi(run.terminal.c_str() + status + 8);
  close(master);
  kill(child, SIGKILL);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return run;
}

}  // namespace pexolin

#endif  // PEXOLIN_TESTING_TERMINAL_RUN_H_
