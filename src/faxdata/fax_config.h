// ZFAX.CFG, the fax software's configuration.
#pragma once

namespace fc {

struct RunState;

// Reads ZFAX.CFG from the directory of parameter 1 into state.config, or
// ends the run (exit 1, 4, 162 or a run-time error).
void ReadFaxConfig(RunState& state);

}  // namespace fc
