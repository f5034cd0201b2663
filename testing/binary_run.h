// Runs the real pexolin binary in a fresh temporary directory, for the
// end-to-end tests: files in and out, the exit status and standard output.
#ifndef PEXOLIN_TESTING_BINARY_RUN_H_
#define PEXOLIN_TESTING_BINARY_RUN_H_

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace pexolin {

inline std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/pexolin-test-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempDir() {
    std::error_code ignored;  // a destructor has no one to tell
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::string file(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct Outcome {
  int status;  // the exit status, or the negated signal that ended the child
  std::string output;
};

// Starts `argv` in `dir` with standard output on a pipe; `prepare` runs in
// the child just before the exec. Returns the child's id and the pipe's read
// end.
inline pid_t start(
    const TempDir& dir, const std::vector<std::string>& argv, int* outputEnd,
    const std::function<void()>& prepare = [] {}) {
  int pipeEnds[2];
  EXPECT_EQ(pipe(pipeEnds), 0);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    // strace reports where it resolved -P paths on standard error; only the
    // program's own output belongs on the pipe.
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDERR_FILENO);
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    prepare();
    execv(args[0], args.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  *outputEnd = pipeEnds[0];
  return child;
}

// Reads the child's output to its end and reaps the child. With a `limit`, a
// child still running that long after the call is killed, so that a run that
// should have ended fails its test (with status -SIGKILL) instead of hanging
// the suite; its output is then read only after it ended, so it must fit the
// pipe.
inline Outcome finish(pid_t child, int outputEnd,
                      std::optional<std::chrono::milliseconds> limit = std::nullopt) {
  int wait = 0;
  bool reaped = false;
  if (limit) {
    const auto deadline = std::chrono::steady_clock::now() + *limit;
    while (!(reaped = waitpid(child, &wait, WNOHANG) == child) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!reaped) kill(child, SIGKILL);
  }
  std::string output;
  char buffer[256];
  for (ssize_t n; (n = read(outputEnd, buffer, sizeof buffer)) > 0;) output.append(buffer, n);
  close(outputEnd);
  if (!reaped) waitpid(child, &wait, 0);
  return Outcome{WIFEXITED(wait) ? WEXITSTATUS(wait) : -WTERMSIG(wait), output};
}

inline Outcome run(
    const TempDir& dir, const std::vector<std::string>& argv,
    const std::function<void()>& prepare = [] {}) {
  int outputEnd = -1;
  const pid_t child = start(dir, argv, &outputEnd, prepare);
  return finish(child, outputEnd);
}

}  // namespace pexolin

#endif  // PEXOLIN_TESTING_BINARY_RUN_H_
