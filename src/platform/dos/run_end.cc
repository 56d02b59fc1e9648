// The run's end in the DOS program: the finisher runs where the end is
// raised, then the process ends with INT 21h function 4Ch. Nothing unwinds:
// an end raised inside the finisher calls it again from there, with the
// first end, and the frames it left are never returned to, as the process
// ends from the innermost call.
#include "platform/run_end.h"

#include "platform/dos/real_mode.h"
#include "platform/run_end_core.h"

namespace fc {

namespace run_end_core {

void End(const RunEnd& end) { dosx::ExitProcess(static_cast<uint8_t>(FinishWith(end))); }

}  // namespace run_end_core

int RunProgram(void (*main_sequence)(void* context), void* context) {
  main_sequence(context);
  return run_end_core::FinishWith(RunEnd{});
}

}  // namespace fc
