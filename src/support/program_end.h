// The end of the program: exit procedures, the run-time error line, the
// handle limit and the German error texts.
#pragma once

#include <cstdint>

#include "platform/dos.h"
#include "platform/run_end.h"

namespace fc {

struct RunState;

// The German text of a DOS error code or run-time error number.
Text ErrorText(int16_t code);

// Start-up: lets the process hold 255 open files.
void RaiseHandleLimit(RunState& state);

// Runs the exit procedures (newest first), writes the run-time error line
// when the end is a run-time error, and gives the exit code.
int FinishRun(RunState& state, const RunEnd& end);

}  // namespace fc
