// Runs a command with standard error (and, when asked, standard output) on
// a pseudo terminal, as a user's shell would, for the tests of what a
// program shows only on a terminal. What the terminal showed comes back.
#ifndef PEXOLIN_TESTING_TERMINAL_RUN_H_
#define PEXOLIN_TESTING_TERMINAL_RUN_H_

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace pexolin {

struct TerminalRun {
  int status;            // the exit status, or -1
  std::string terminal;  // what the command wrote to the terminal
};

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
  char block[4096];
  for (;;) {
    const ssize_t n = read(master, block, sizeof block);
    if (n > 0) {
      run.terminal.append(block, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once every holder of the terminal has closed it
    }
  }
  close(master);
  int wait = 0;
  while (waitpid(child, &wait, 0) < 0 && errno == EINTR) {
  }
  run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
  return run;
}

}  // namespace pexolin

#endif  // PEXOLIN_TESTING_TERMINAL_RUN_H_
