#include "support/program_end.h"

#include "driver/run_state.h"

namespace fc {

// Placeholders until the run-time support lands.
Text ErrorText(int16_t) { return Text(); }
void RaiseHandleLimit(RunState& state) { state.os.sys.RaiseHandleLimit(255); }

int FinishRun(RunState& state, const RunEnd& end) {
  state.exit_chain.RunAll();
  return end.code;
}

}  // namespace fc
