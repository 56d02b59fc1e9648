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

}  // namespace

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

void CalibrateDelay(RunState& state) {
  if (TickSource* ticks = state.os.sys.BiosTicks()) state.DelayLoopsPerMs = MeasureLoopsPerMs(*ticks);
}

void DelayMs(RunState& state, uint16_t ms) {
  if (ms == 0) return;
  TickSource* ticks = state.os.sys.BiosTicks();
  if (ticks == nullptr) {
    state.os.sys.SleepMs(ms);
    return;
  }
  uint8_t fixed = ticks->FixedByte();
  for (uint16_t i = 0; i < ms; ++i) CountDownWhileEqual(*ticks, false, fixed, state.DelayLoopsPerMs);
  state.os.console.CheckBreak();
}

}  // namespace fc
