// The operating environment shown in the banner's second line.
#pragma once

#include <cstdint>

#include "platform/dos.h"

namespace fc {

struct RunState;

// Start-up: runs the probes in their order and stores MultitaskerKind.
void DetectMultitasker(RunState& state);
uint16_t MultitaskerVersion(RunState& state);
Text DosVersionText(RunState& state);
// Writes the rest of the banner's second line and ends it.
void ShowEnvironmentLine(RunState& state);

}  // namespace fc
