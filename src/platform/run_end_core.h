// What the end of a run is on every platform (platform/run_end.h): the
// finisher the program set, and the end in force once the finisher has
// been called for it. The rooms differ only in what follows the finisher
// and in how an end raised inside it gets back there: the host unwinds to
// its finishing loop and then to RunProgram() (host/run_end.cc); DOS calls
// the finisher again from where the end was raised and ends the process
// with INT 21h function 4Ch (dos/run_end.cc).
#pragma once

#include "platform/run_end.h"

namespace fc::run_end_core {

// Whether the finisher has been called for this run's end.
bool Finishing();

// Takes `end` as the end in force, unless an end is being finished
// already (an end raised inside the finisher: the first end stays in
// force, so it keeps its exit code and its error line), and calls the
// finisher with the end in force: the finisher carries on where its chain
// stands. Gives the process status; without a finisher, the end's code.
int FinishWith(const RunEnd& end);

// Whether an end is being finished, and which. A run that starts inside
// another (the host's unit tests run a piece of the program as a run of
// its own) starts with none, and the outer run's is given back after it.
struct EndInForce {
  bool finishing = false;
  RunEnd end;
};
EndInForce StartRun();  // gives the outer run's
void RestoreRun(const EndInForce& outer);

// The room's end: the finisher, then what the room does after it. Every
// end (EndRun, EndRunByBreak, RaiseRuntimeError) comes here.
[[noreturn]] void End(const RunEnd& end);

}  // namespace fc::run_end_core
