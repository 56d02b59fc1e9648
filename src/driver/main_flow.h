// The program: start-up in its order, the main sequence, the exit code.
#pragma once

namespace fc {

struct RunState;

// Runs the whole program on a state and gives the exit code; every end
// (RunEnd) is caught here and finished by FinishRun.
int RunFaxCrier(RunState& state);

}  // namespace fc
