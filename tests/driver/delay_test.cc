#include "driver/delay.h"

#include <gtest/gtest.h>

#include "driver/run_state.h"
#include "platform/memory_platform.h"

namespace fc {
namespace {

struct DelayTest : ::testing::Test {
  MemoryPlatform mem;
  RunState state{mem.platform()};
  void WithTickEvery(uint64_t reads) {
    mem.sys.has_ticks = true;
    mem.sys.ticks.tick = [reads](uint64_t n) { return static_cast<uint8_t>(n / reads); };
  }
};

TEST_F(DelayTest, CalibrationKeepsA55thOfTheLoopsInOneTick) {
  WithTickEvery(3000);
  CalibrateDelay(state);
  EXPECT_EQ(state.DelayLoopsPerMs, 3000 / 55);
}

TEST_F(DelayTest, CalibrationStopsAtItsCapOnAFastMachine) {
  mem.sys.has_ticks = true;
  mem.sys.ticks.tick = [](uint64_t n) { return static_cast<uint8_t>(n == 0 ? 0 : 1); };  // one change, then none
  CalibrateDelay(state);
  EXPECT_EQ(state.DelayLoopsPerMs, 1191);
}

TEST_F(DelayTest, ZeroMillisecondsReturnAtOnce) {
  WithTickEvery(3000);
  CalibrateDelay(state);
  uint64_t before = mem.sys.ticks.fixed_reads;
  DelayMs(state, 0);
  EXPECT_EQ(mem.sys.ticks.fixed_reads, before);
  EXPECT_EQ(mem.sys.sleeps, 0);
}

// The calibrated loop is capped at 1191 passes a millisecond, which a fast
// CPU runs in a fraction of one: the wait is on the clock itself.
TEST_F(DelayTest, WithTicksTooTheWaitIsOnThePlatformsClockNotOnTheLoop) {
  WithTickEvery(3000);
  CalibrateDelay(state);
  uint64_t before = mem.sys.ticks.fixed_reads;
  DelayMs(state, 500);
  EXPECT_EQ(mem.sys.slept_ms, 500u);
  EXPECT_EQ(mem.sys.sleeps, 1);
  EXPECT_EQ(mem.sys.ticks.fixed_reads, before);
}

TEST_F(DelayTest, WithoutTicksTheWaitSleepsOnTheClock) {
  CalibrateDelay(state);
  EXPECT_EQ(state.DelayLoopsPerMs, 0);
  DelayMs(state, 500);
  EXPECT_EQ(mem.sys.slept_ms, 500u);
  DelayMs(state, 0);
  EXPECT_EQ(mem.sys.sleeps, 1);
}

}  // namespace
}  // namespace fc
