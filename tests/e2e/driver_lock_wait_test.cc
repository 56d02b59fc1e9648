// The wait for the fax software's files against a real other process that
// holds the log with "deny read".
#include <gtest/gtest.h>

#include <chrono>

#include "sample_system.h"
#include "testing/lock_holder.h"
#include "testing/run_binary.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

TEST(DriverLockWait, ALogHeldForAWhileIsWaitedOutAndTheRunGoesOn) {
  testing::TempDir dir;
  std::string drives = samples::StandardSampleSystem().WriteToHost(dir.path());
  testing::LockHolder holder(dir / "d/ZFAX/ZFAXIN.LOG", {.markers = {0, 2}, .hold_ms = 1600});
  ASSERT_TRUE(holder.ok());
  testing::RunOptions options;
  options.args = {"D:\\ZFAX"};
  options.env = {{"FAXCRIER_DRIVES", drives}};
  auto start = std::chrono::steady_clock::now();
  testing::RunResult result = testing::RunProgram(options);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(result.exit_code, 0) << result.out;
  // Half a second per refusal: at least three refusals before the log is free.
  EXPECT_GE(waited, std::chrono::milliseconds(1500));
  EXPECT_LT(waited, std::chrono::seconds(10));
}

}  // namespace
}  // namespace fc
