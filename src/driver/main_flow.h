// The program: start-up in its order, the main sequence, the exit code.
#pragma once

#include "platform/run_options.h"

namespace fc {

struct RunState;

// The answers to the Linux program's own options (platform/run_options.h),
// which only the Linux program links in: its entry hands them to
// RunFaxCrier (linux_program/linux_program.h); the DOS program's entry
// hands in none, and its platform reports no such option.
struct OwnRequests {
  // A request instead of the run (--help, --version): its exit code.
  int (*answer)(RunState& state, RunOptions::Request request);
  // After a --dry-run that ended with `exit_code`: the process's exit code.
  int (*summarise)(RunState& state, const ChangeList& changes, int exit_code);
};

// Runs the whole program on a state and gives the exit code: the platform
// runs it and finishes every end with FinishRun (platform/run_end.h).
// Without `own` a request or a dry run is not answered: the run is done.
int RunFaxCrier(RunState& state, const OwnRequests* own = nullptr);

}  // namespace fc
