// What the program does with the requests of the Linux program's own
// options, which its platform reports as values (System::Options()):
// --help and --version instead of a run, the refusal of a word that looks
// like an option and is none, and the summary after a dry run or --check.
#pragma once

#include "platform/run_options.h"

namespace fc {

struct RunState;

// --help: the usage text, the Linux program's options and where the
// manual is; --version: the name and the version. Exit code 0. A refused
// option: its line on standard error, exit code 1.
int AnswerRequest(RunState& state, RunOptions::Request request);

// After a dry run that ended with `exit_code`: what it would have changed;
// after --check, only a line when it did not end with 0. Gives the exit
// code of the process, which is the run's.
int ShowDryRunSummary(RunState& state, const ChangeList& changes, int exit_code);

}  // namespace fc
