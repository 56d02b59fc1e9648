// The Linux program: the program of both targets, with the answers to the
// Linux program's own options (--help, --version, --dry-run's summary).
// Only the Linux program's entry links this folder in; FAXCRIER.EXE,
// whose platform reports none of these options, is built without it.
#pragma once

namespace fc {

struct RunState;

// RunFaxCrier with the Linux program's own requests answered.
int RunLinuxProgram(RunState& state);

}  // namespace fc
