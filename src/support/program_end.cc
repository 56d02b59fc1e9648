#include "support/program_end.h"

#include "driver/numbers.h"
#include "driver/run_state.h"
#include "support/file_failure.h"

namespace fc {

void RaiseHandleLimit(RunState& state) { state.os.sys.RaiseHandleLimit(255); }

Text RuntimeErrorLine(int number, uint32_t code_offset) {
  return "Runtime error " + ZeroPadNumber(number, 3) + " at " + HexWord(static_cast<uint16_t>(code_offset >> 16)) +
         ":" + HexWord(static_cast<uint16_t>(code_offset & 0xFFFF)) + ".";
}

// The chain gives each procedure up before it runs it, so when a Ctrl-Break
// or an end inside one abandons it, the platform's call of the finisher
// again carries on with the next (platform/run_end.h). The error line is
// written like DOS's direct console output, which does not stop for
// Ctrl-Break.
int FinishRun(RunState& state, const RunEnd& end) {
  TakeFileFailureLine(state, end);
  state.exit_chain.RunAll();
  TellFileFailureLine(state);
  // A heap that gave out inside the library's own allocation leaves no
  // place of the program at hand: the line says 0000:0000, and this why.
  if (end.runtime_error && end.code == dos::kHeapOverflow && end.address == nullptr)
    state.os.console.Diagnostic(Severity::kError,
                                "run-time error 203: the memory gave out inside the library's allocation, which "
                                "tells no place in the program (hence 0000:0000)");
  if (end.runtime_error)
    state.os.console.WriteDirect(RuntimeErrorLine(end.code, state.os.sys.CodeOffset(end.address)) + "\n");
  return end.code & 0xFF;
}

int FinishRunOf(void* state, const RunEnd& end) { return FinishRun(*static_cast<RunState*>(state), end); }

}  // namespace fc
