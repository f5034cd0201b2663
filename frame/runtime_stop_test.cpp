#include "frame/runtime_stop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace pexolin {
namespace {

// What the file at `fd` holds, read from its start.
std::string contentsOf(int fd) {
  std::string bytes;
  char block[256];
  ssize_t n = 0;
  while ((n = ::pread(fd, block, sizeof block, static_cast<off_t>(bytes.size()))) > 0) {
    bytes.append(block, static_cast<size_t>(n));
  }
  return bytes;
}

// The dying process's standard output goes to a file of the test's, which
// it reads once the process has ended: the message, CR LF included, and
// nothing else.
TEST(RuntimeStopDeathTest, PrintsTheMessageOnStandardOutputAndEndsWithTheNumber) {
  // Forked, not started afresh, so that the process shares the file.
  GTEST_FLAG_SET(death_test_style, "fast");
  const struct {
    Stopped stop;
    const char* output;
  } cases[] = {
      {{201, Site::LoadFrom}, "Runtime error 201 at 0001:0007.\r\n"},
      {{2, Site::LoadOpen}, "Runtime error 002 at 0001:0001.\r\n"},
      {{255, Site::ChargePairFrom}, "Runtime error 255 at 0004:000B.\r\n"},
  };
  for (const auto& c : cases) {
    char name[] = "/tmp/pexolin-runtime-stop-XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ::unlink(name);
    EXPECT_EXIT(
        {
          ::dup2(fd, STDOUT_FILENO);
          RuntimeStop(c.stop);
        },
        ::testing::ExitedWithCode(c.stop.number), "");
    EXPECT_EQ(contentsOf(fd), c.output);
    ::close(fd);
  }
}

}  // namespace
}  // namespace pexolin
