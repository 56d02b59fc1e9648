// The program: start-up in its order, the main sequence, the exit code.
#pragma once

namespace fc {

struct RunState;

// Runs the whole program on a state and gives the exit code: the platform
// runs it and finishes every end with FinishRun (platform/run_end.h).
int RunFaxCrier(RunState& state);

}  // namespace fc
