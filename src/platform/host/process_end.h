// The Linux program's process ends where its run ends. Once the run's
// finisher has run (its exit procedures, the exit code), nothing is left
// above the platform for unwinding to do: the process's memory and
// descriptors go with it, and its locks with its descriptors. So an end
// raised inside the run (EndRun, a run-time error) ends the process
// there, through `end`, instead of unwinding to RunProgram(). Only the
// program installs one, and only where nothing follows the run (not for
// a dry run, whose summary does); the tests' runs unwind.
#pragma once

namespace fc {

// `end` gets the run's exit code and does not return; nullptr unwinds.
void EndProcessAtRunEnd(void (*end)(int status));

}  // namespace fc
