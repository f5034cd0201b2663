// A deadline for every test of a test program, so that a test that hangs (a
// worker that never hands its records over, a child that never ends) fails
// within its deadline and names itself, instead of holding the suite up.
//
// A test still running at its deadline has the processes it started killed
// (a batch's workers die with their parent) and ends the test program with
// status 1 and a message on standard error. The alarm's handler only makes
// calls that are safe in a signal handler: the message and the path of the
// list of children are written when the test starts.
#ifndef PEXOLIN_TESTING_DEADLINE_H_
#define PEXOLIN_TESTING_DEADLINE_H_

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace pexolin {

class TestDeadline final : public testing::EmptyTestEventListener {
 public:
  explicit TestDeadline(unsigned seconds) : seconds_(seconds) {}

  void OnTestStart(const testing::TestInfo& test) override {
    const int length = std::snprintf(
        message_, sizeof message_,
        "\n%s:%d: Failure\n%s.%s did not end within %u s: its child processes were killed "
        "and the test program ended.\n",
        test.file(), test.line(), test.test_suite_name(), test.name(), seconds_);
    messageLength_ = length < 0 ? 0 : std::min<size_t>(length, sizeof message_ - 1);
    // The children of the test's own thread, the one that starts them.
    std::snprintf(children_, sizeof children_, "/proc/%d/task/%d/children", getpid(), getpid());
    struct sigaction action = {};
    action.sa_handler = onAlarm;
    sigaction(SIGALRM, &action, nullptr);
    alarm(seconds_);
  }

  void OnTestEnd(const testing::TestInfo&) override { alarm(0); }

 private:
  static void onAlarm(int) {
    const int fd = open(children_, O_RDONLY);
    if (fd >= 0) {
      char list[4096];
      const ssize_t n = read(fd, list, sizeof list);
      close(fd);
      pid_t pid = 0;
      for (ssize_t i = 0; i <= n; ++i) {
        if (i < n && list[i] >= '0' && list[i] <= '9') {
          pid = pid * 10 + (list[i] - '0');
        } else if (pid > 0) {
          kill(pid, SIGKILL);
          pid = 0;
        }
      }
    }
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message_, messageLength_);
    _exit(1);
  }

  unsigned seconds_;
  static inline char message_[1024] = {};
  static inline size_t messageLength_ = 0;
  static inline char children_[64] = {};
};

// Gives every test of the program `seconds` to end; call it during static
// initialisation (its value can seed a namespace-scope constant).
inline bool setTestDeadline(unsigned seconds) {
  testing::UnitTest::GetInstance()->listeners().Append(new TestDeadline(seconds));
  return true;
}

}  // namespace pexolin

#endif  // PEXOLIN_TESTING_DEADLINE_H_
