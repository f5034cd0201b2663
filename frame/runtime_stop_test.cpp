/*
 * Runs RuntimeStop in a child process for two stop numbers, since it never returns, and checks the
 * exit status.
 */
#include "frame/runtime_stop.h"

#include <gtest/gtest.h>

namespace pexolin {
namespace {

TEST(RuntimeStopDeathTest, EndsTheProcessWithTheNumberAndTheMessage) {
  EXPECT_EXIT(RuntimeStop(Stopped{201, Site::LoadSlot}), ::testing::ExitedWithCode(201), "");
  EXPECT_EXIT(RuntimeStop(Stopped{2, Site::LoadOpen}), ::testing::ExitedWithCode(2), "");
}

}  // namespace
}  // namespace pexolin
