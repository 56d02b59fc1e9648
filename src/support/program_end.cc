#include "support/program_end.h"

#include "driver/numbers.h"
#include "driver/run_state.h"
#include "support/file_failure.h"

namespace fc {
namespace {

// The chain is run to its end even when a procedure ends in a Ctrl-Break:
// every unit that registered gets its clean-up.
void RunExitProcedures(RunState& state) {
  while (state.exit_chain.size() > 0) {
    try {
      state.exit_chain.RunAll();
    } catch (const RunEnd&) {
    }
  }
}

// The error line is written like DOS's direct console output, which does
// not stop for Ctrl-Break: a break that acts on the write (and reports
// itself) is followed by the line all the same.
void WriteUnbroken(RunState& state, const Text& line) {
  for (;;) {
    try {
      state.os.console.Write(line + "\n");
      return;
    } catch (const RunEnd&) {
    }
  }
}

}  // namespace

void RaiseHandleLimit(RunState& state) { state.os.sys.RaiseHandleLimit(255); }

Text RuntimeErrorLine(int number, uint32_t code_offset) {
  return "Runtime error " + ZeroPadNumber(number, 3) + " at " + HexWord(static_cast<uint16_t>(code_offset >> 16)) +
         ":" + HexWord(static_cast<uint16_t>(code_offset & 0xFFFF)) + ".";
}

int FinishRun(RunState& state, const RunEnd& end) {
  RunExitProcedures(state);
  DiagnoseFailedFileStep(state, end);
  if (end.runtime_error) WriteUnbroken(state, RuntimeErrorLine(end.code, state.os.sys.CodeOffset(end.address)));
  return end.code & 0xFF;
}

}  // namespace fc
