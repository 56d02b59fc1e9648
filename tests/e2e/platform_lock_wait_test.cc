// The real program against another process that holds ZFAX.CFG through the
// marker-lock protocol with "deny read": waited out, given up after the
// retry budget, or ended by Ctrl-Break while waiting.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "fax_files.h"
#include "testing/background_program.h"
#include "testing/lock_holder.h"
#include "testing/run_binary.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

using Clock = std::chrono::steady_clock;

// Version 3.10 record naming D:\ZFAX as the fax directory.
std::string MinimalFaxConfig() { return samples::BuildFaxConfig(0x0310, "D:\\ZFAX"); }

class PlatformLockWait : public ::testing::Test {
 protected:
  PlatformLockWait() {
    testing::WriteHostFile(tmp_ / "c/FD/.keep", "");
    testing::WriteHostFile(config_, MinimalFaxConfig());
    options_.args = {"D:\\ZFAX"};
    options_.env = {{"FAXCRIER_DRIVES", "C=" + tmp_.path() + "/c;D=" + tmp_.path() + "/d"}};
    options_.cwd = tmp_.path() + "/c";
  }
  testing::HoldOptions DenyRead(int hold_ms) { return {{0, 2}, false, hold_ms}; }

  testing::TempDir tmp_;
  std::string config_ = tmp_ / "d/ZFAX/ZFAX.CFG";
  testing::RunOptions options_;
};

TEST_F(PlatformLockWait, AConfigHeldForTwoSecondsIsWaitedOutAndTheRunGoesOn) {
  testing::LockHolder holder(config_, DenyRead(2000));
  ASSERT_TRUE(holder.ok());
  auto start = Clock::now();
  testing::RunResult result = testing::RunProgram(options_);
  auto took = Clock::now() - start;
  EXPECT_NE(result.exit_code, 162) << result.out;
  EXPECT_NE(result.out.find("Reading ZFAX 3.16 config"), std::string::npos) << result.out;
  EXPECT_GE(took, std::chrono::milliseconds(1900));
  EXPECT_LT(took, std::chrono::seconds(8));
}

TEST_F(PlatformLockWait, AConfigHeldThroughoutEndsWith162AfterThirtyOneRefusals) {
  testing::LockHolder holder(config_, DenyRead(-1));
  ASSERT_TRUE(holder.ok());
  auto start = Clock::now();
  testing::RunResult result = testing::RunProgram(options_);
  auto took = Clock::now() - start;
  EXPECT_EQ(result.exit_code, 162) << result.out;
  EXPECT_NE(result.out.find("■ File is looked ! - Please try again later\n"), std::string::npos) << result.out;
  EXPECT_GE(took, std::chrono::milliseconds(15000));
  EXPECT_LT(took, std::chrono::milliseconds(20000));
}

TEST_F(PlatformLockWait, CtrlBreakDuringTheWaitEndsTheRunWith255) {
  testing::LockHolder holder(config_, DenyRead(-1));
  ASSERT_TRUE(holder.ok());
  testing::BackgroundProgram run(options_);
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  auto start = Clock::now();
  run.Signal(SIGINT);
  testing::RunResult result = run.Wait();
  EXPECT_EQ(result.exit_code, 255) << result.out;
  EXPECT_NE(result.out.find("^C"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("File is looked"), std::string::npos) << result.out;
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
}

}  // namespace
}  // namespace fc
