// The end of the program: exit procedures, the run-time error line, and
// the handle limit raised at start-up.
#pragma once

#include <cstdint>

#include "platform/dos_terms.h"
#include "platform/run_end.h"
#include "support/error_text.h"

namespace fc {

struct RunState;

// Start-up: lets the process hold 255 open files (DOS gives a new one 20).
void RaiseHandleLimit(RunState& state);

// The report of a run-time error: "Runtime error NNN at SSSS:OOOO." with
// the number in at least three digits and the code offset split into its
// high and low 16-bit words in upper-case hexadecimal.
Text RuntimeErrorLine(int number, uint32_t code_offset);

// The run's finisher (platform/run_end.h): runs the exit procedures
// (newest first), then for a run-time error writes its line on the
// console, and gives the process exit status: the code of the end, taken
// modulo 256 as a process status holds one byte.
int FinishRun(RunState& state, const RunEnd& end);

// FinishRun as the platform calls it, with the RunState as context.
int FinishRunOf(void* state, const RunEnd& end);

}  // namespace fc
