// Opening the mailer's shared history files, waiting out other tasks.
#pragma once

#include <cstdint>

#include "platform/dos.h"
#include "platform/file_system.h"

namespace fc {

struct RunState;

// Opens an existing file in `mode` (34 for the history files). While
// another task holds it (a sharing refusal) waits in 500 ms steps until it
// opens or the user presses Esc (other keys are dropped); without a
// terminal, where no key can come, for 31 refusals at most. Returns true
// with *handle open, false when the wait was given up. A refusal that
// waiting cannot cure (access denied) gives up at once as well, with a
// diagnostic line, and marks the run to end with exit code 1. A missing
// file or directory prints "■ <NAME> not found" (the name upper-cased) and
// ends the run with exit code 1; any other error is a run-time error of
// that code.
bool OpenSharedFile(RunState& state, const Text& name, uint8_t mode, FileHandle* handle);

}  // namespace fc
