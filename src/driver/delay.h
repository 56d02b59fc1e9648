// The calibrated millisecond wait with which locked files are waited out.
#pragma once

#include <cstdint>

namespace fc {

struct RunState;

// Counts busy-loop iterations over one BIOS tick and keeps a 55th of them
// (at most 65535 div 55 = 1191) as DelayLoopsPerMs. Without a tick source
// (the host) nothing is measured.
void CalibrateDelay(RunState& state);

// Waits about ms milliseconds on the platform's clock, so 500 ms are 500 ms
// on any CPU; 0 returns at once. Ctrl-Break ends the run.
void DelayMs(RunState& state, uint16_t ms);

}  // namespace fc
