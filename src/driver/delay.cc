#include "driver/delay.h"

#include "driver/run_state.h"

namespace fc {
namespace {

// The one busy loop of calibration and waiting: counts down while the
// watched byte still equals `value`; returns the count left.
uint16_t CountDownWhileEqual(TickSource& ticks, bool watch_tick, uint8_t value, uint16_t count) {
  while (count > 0) {
    uint8_t now = watch_tick ? ticks.TickByte() : ticks.FixedByte();
    if (now != value) break;
    --count;
  }
  return count;
}

// The calibration against a tick source: the loops per ms.
uint16_t MeasureLoopsPerMs(TickSource& ticks) {
  // Start at the beginning of a tick: wait for the byte to change.
  uint8_t start = ticks.TickByte();
  uint8_t value;
  do {
    value = ticks.TickByte();
  } while (value == start);
  uint16_t left = CountDownWhileEqual(ticks, true, value, 65535);
  return static_cast<uint16_t>((65535 - left) / 55);
}

}  // namespace

void CalibrateDelay(RunState& state) {
  if (TickSource* ticks = state.os.sys.BiosTicks()) state.DelayLoopsPerMs = MeasureLoopsPerMs(*ticks);
}

// The wait is on the platform's clock (the monotonic clock on the host, the
// BIOS tick count itself on DOS), not on the calibrated loop: the loop
// count is capped, so on a fast CPU it would wait a fraction of the time.
void DelayMs(RunState& state, uint16_t ms) {
  if (ms == 0) return;
  state.os.sys.SleepMs(ms);
}

}  // namespace fc
