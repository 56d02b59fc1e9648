#include "support/environment.h"

#include "driver/run_state.h"

namespace fc {

// Placeholders until the environment detection lands.
void DetectMultitasker(RunState& state) { state.MultitaskerKind = 0; }
uint16_t MultitaskerVersion(RunState&) { return 0; }
Text DosVersionText(RunState&) { return "DOS 5.0"; }
void ShowEnvironmentLine(RunState& state) { state.os.console.WriteLine(DosVersionText(state) + " + "); }

}  // namespace fc
