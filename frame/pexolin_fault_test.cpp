// Makes the real pexolin binary's file operations fail for real, in a fresh
// temporary directory: strace injects errors into single system calls, and
// the rest come from the host itself (a full device, a file size limit, a
// read-only file for an unprivileged user, a directory or a FIFO where the
// input should be). Each run must end in its numbered stop, print exactly
// the stop message, and leave the files as the failure allows.
//
// An injection that did not happen must fail the test, never pass it: every
// strace run checks that the trace shows the call as injected, and a missing
// strace or setpriv is a failure, not a skip.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/binary_run.h"
#include "testing/fixtures.h"

namespace pexolin {
namespace {

// The full path of `tool` from PATH or the usual places, or nothing.
std::optional<std::string> findTool(const std::string& tool) {
  std::string dirs = "/usr/bin:/bin:/usr/sbin:/sbin";
  if (const char* path = std::getenv("PATH")) dirs = std::string(path) + ":" + dirs;
  std::istringstream list(dirs);
  for (std::string dir; std::getline(list, dir, ':');) {
    const std::string candidate = dir + "/" + tool;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

std::string stopMessage(int number, const std::string& site) {
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03d at %s.\r\n", number, site.c_str());
  return text;
}

// Lines of strace's trace that show `syscall` failing by injection.
int injectedCalls(const std::string& trace, const std::string& syscall) {
  std::istringstream lines(trace);
  int count = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(syscall + "(", 0) == 0 && line.find("(INJECTED)") != std::string::npos) {
      ++count;
    }
  }
  return count;
}

struct Injection {
  const char* file;  // as the program spells it
  const char* syscall;
  int when;           // the nth matching call
  const char* error;  // errno name, as strace takes it
};

// Runs the binary under strace with `injection`; the trace is left in
// `*trace`. Fails the test when strace cannot be found.
Outcome runInjected(const TempDir& dir, const Injection& injection, std::string* trace) {
  const std::optional<std::string> strace = findTool("strace");
  if (!strace) {
    ADD_FAILURE() << "strace is needed to inject faults and was not found";
    return Outcome{-1, ""};
  }
  const std::string traceFile = dir.path() + "/strace.log";
  const std::string inject = std::string("inject=") + injection.syscall +
                             ":error=" + injection.error +
                             ":when=" + std::to_string(injection.when);
  const Outcome outcome =
      run(dir,
          {*strace, "-o", traceFile, "-P", injection.file, "-e",
           std::string("trace=") + injection.syscall, "-e", inject, "--", PEXOLIN_BINARY},
          [] {
            // LeakSanitizer cannot work under ptrace and would end every
            // normal exit of a sanitized binary with status 1; the leak
            // check of those runs is left to the tests without strace.
            const char* options = std::getenv("ASAN_OPTIONS");
            const std::string quiet =
                std::string(options != nullptr ? options : "") + ":detect_leaks=0";
            setenv("ASAN_OPTIONS", quiet.c_str(), 1);
          });
  *trace = readFile(traceFile).value_or("");
  std::remove(traceFile.c_str());
  return outcome;
}

// What a failure leaves in the result file.
enum class Left { Earlier, Nothing, WholeLine };

struct FaultyCall {
  const char* name;
  const char* file;
  const char* syscall;
  int when;
  const char* site;
  Left left;
};

// The input is opened, read and closed twice (the load, then the charging);
// the result is created, written and closed once, after all reading.
const FaultyCall kFaultyCalls[] = {
    {"input open", kInput, "openat", 1, "0001:0001", Left::Earlier},
    {"input read", kInput, "read", 1, "0001:0004", Left::Earlier},
    {"input close", kInput, "close", 1, "0001:000E", Left::Earlier},
    {"second input open", kInput, "openat", 2, "0004:0001", Left::Earlier},
    {"second input read", kInput, "read", 2, "0004:0004", Left::Earlier},
    {"second input close", kInput, "close", 2, "0004:000C", Left::Earlier},
    {"result create", kResult, "openat", 1, "0005:0001", Left::Earlier},
    // The line is held back until the close, so write failures show there.
    {"result write", kResult, "write", 1, "0005:0002", Left::Nothing},
    {"result close", kResult, "close", 1, "0005:0002", Left::WholeLine},
};

// The error numbers users know from README's table.
const struct {
  const char* error;
  int number;
} kHostErrors[] = {
    {"EACCES", 5}, {"ENOENT", 2}, {"EMFILE", 24}, {"EIO", 162}, {"EROFS", 150}, {"ENOSPC", 101},
};

TEST(PexolinFaults, InjectedFailuresGiveTheirNumbersAndLoseNothing) {
  for (const FaultyCall& call : kFaultyCalls) {
    for (const auto& host : kHostErrors) {
      SCOPED_TRACE(std::string(call.name) + " fails with " + host.error);
      TempDir dir;
      writeFile(dir.file(kInput), kThreeNodes);
      writeFile(dir.file(kResult), kEarlier);
      std::string trace;
      const Outcome outcome =
          runInjected(dir, Injection{call.file, call.syscall, call.when, host.error}, &trace);
      ASSERT_EQ(injectedCalls(trace, call.syscall), 1) << "trace:\n" << trace;
      EXPECT_EQ(outcome.status, host.number);
      EXPECT_EQ(outcome.output, stopMessage(host.number, call.site));
      const std::string expected = call.left == Left::Earlier     ? kEarlier
                                   : call.left == Left::WholeLine ? kThreeNodesAnswer
                                                                  : "";
      EXPECT_EQ(readFile(dir.file(kResult)), expected);
      EXPECT_EQ(readFile(dir.file(kInput)), kThreeNodes);
    }
  }
}

TEST(PexolinFaults, InterruptedCallsAreRepeated) {
  const Injection kInterrupted[] = {
      {kInput, "openat", 1, "EINTR"},
      {kInput, "read", 2, "EINTR"},
      {kResult, "openat", 1, "EINTR"},
      {kResult, "write", 1, "EINTR"},
      // An interrupted close has released the descriptor on Linux; it counts
      // as done.
      {kResult, "close", 1, "EINTR"},
  };
  for (const Injection& injection : kInterrupted) {
    SCOPED_TRACE(std::string(injection.file) + " " + injection.syscall + " interrupted");
    TempDir dir;
    writeFile(dir.file(kInput), kThreeNodes);
    writeFile(dir.file(kResult), kEarlier);
    std::string trace;
    const Outcome outcome = runInjected(dir, injection, &trace);
    ASSERT_EQ(injectedCalls(trace, injection.syscall), 1) << "trace:\n" << trace;
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(readFile(dir.file(kResult)), kThreeNodesAnswer);
  }
}

TEST(PexolinFaults, ResultOnAFullDeviceGives101) {
  TempDir dir;
  writeFile(dir.file(kInput), kThreeNodes);
  ASSERT_EQ(symlink("/dev/full", dir.file(kResult).c_str()), 0);
  const Outcome outcome = run(dir, {PEXOLIN_BINARY});
  EXPECT_EQ(outcome.status, 101);
  EXPECT_EQ(outcome.output, stopMessage(101, "0005:0002"));
  struct stat link = {};
  ASSERT_EQ(lstat(dir.file(kResult).c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link was replaced";
}

TEST(PexolinFaults, ShortWriteGives101AndKeepsWhatWentOut) {
  // A file size limit of one byte lets the first write move one byte, and
  // the next one fail with EFBIG.
  TempDir dir;
  writeFile(dir.file(kInput), kThreeNodes);
  writeFile(dir.file(kResult), kEarlier);
  const Outcome outcome = run(dir, {PEXOLIN_BINARY}, [] {
    signal(SIGXFSZ, SIG_IGN);  // inherited through exec: EFBIG instead of death
    const rlimit oneByte = {1, 1};
    setrlimit(RLIMIT_FSIZE, &oneByte);
  });
  EXPECT_EQ(outcome.status, 101);
  EXPECT_EQ(outcome.output, stopMessage(101, "0005:0002"));
  EXPECT_EQ(readFile(dir.file(kResult)), "7");
}

TEST(PexolinFaults, UnprivilegedUserIsDeniedByPermissions) {
  // The tests run as root, whom permissions do not stop; the binary runs as
  // nobody instead.
  const std::optional<std::string> setpriv = findTool("setpriv");
  ASSERT_TRUE(setpriv) << "setpriv is needed to run as an unprivileged user";
  const struct {
    const char* name;
    mode_t inputMode;
    mode_t resultMode;
    int number;
    const char* site;
  } cases[] = {
      {"read-only earlier result", 0644, 0444, 5, "0005:0001"},
      {"unreadable input", 0600, 0666, 5, "0001:0001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile(dir.file(kInput), kThreeNodes);
    writeFile(dir.file(kResult), kEarlier);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(dir.file(kInput).c_str(), c.inputMode), 0);
    ASSERT_EQ(chmod(dir.file(kResult).c_str(), c.resultMode), 0);
    const Outcome outcome = run(
        dir, {*setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--", PEXOLIN_BINARY});
    EXPECT_EQ(outcome.status, c.number);
    EXPECT_EQ(outcome.output, stopMessage(c.number, c.site));
    EXPECT_EQ(readFile(dir.file(kResult)), kEarlier);
  }
}

TEST(PexolinFaults, DirectoryAsInputStopsAtTheFirstRead) {
  // Opening a directory for reading succeeds; reading it fails with EISDIR,
  // whose number 21 passes through.
  const std::optional<std::string> earlierResults[] = {std::nullopt, kEarlier};
  for (const std::optional<std::string>& earlier : earlierResults) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file(kInput).c_str(), 0755), 0);
    if (earlier) writeFile(dir.file(kResult), *earlier);
    const Outcome outcome = run(dir, {PEXOLIN_BINARY});
    EXPECT_EQ(outcome.status, 21);
    EXPECT_EQ(outcome.output, stopMessage(21, "0001:0004"));
    EXPECT_EQ(readFile(dir.file(kResult)), earlier);
  }
}

// Whether `pid` sits in an openat system call: /proc/PID/syscall starts with
// the number of the call a blocked process waits in.
bool blockedInOpen(pid_t pid) {
  const std::optional<std::string> syscall = readFile("/proc/" + std::to_string(pid) + "/syscall");
  if (!syscall) return false;
  return syscall->rfind(std::to_string(SYS_openat) + " ", 0) == 0;
}

TEST(PexolinFaults, BreakWhileWaitingForAFifoEndsWith255) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.file(kInput).c_str(), 0644), 0);
  writeFile(dir.file(kResult), kEarlier);
  int outputEnd = -1;
  const pid_t child = start(dir, {PEXOLIN_BINARY}, &outputEnd);
  // Opening a FIFO that no one writes to blocks; two sightings in a row rule
  // out a passing open of some other file.
  bool blocked = false;
  for (int tries = 0; tries < 500 && !blocked; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    blocked = blockedInOpen(child) &&
              (std::this_thread::sleep_for(std::chrono::milliseconds(20)), blockedInOpen(child));
  }
  EXPECT_TRUE(blocked) << "the program never waited in the open of the FIFO";
  ASSERT_EQ(kill(child, SIGINT), 0);
  const Outcome outcome = finish(child, outputEnd, std::chrono::seconds(5));
  EXPECT_EQ(outcome.status, 255) << "a status of -" << SIGKILL << ": the break did not end the run";
  EXPECT_EQ(outcome.output, "");
  EXPECT_EQ(readFile(dir.file(kResult)), kEarlier);
}

}  // namespace
}  // namespace pexolin
