// Opening the mailer's shared history files, waiting out other tasks.
#pragma once

#include <cstdint>

#include "platform/dos.h"
#include "platform/file_system.h"

namespace fc {

struct RunState;

// Opens an existing file in `mode` (34 for the history files). While
// another task holds it (DOS error 5) waits in 500 ms steps, without limit,
// until it opens or the user presses Esc; other keys are dropped. Returns
// true with *handle open, false after Esc. A missing file or directory
// prints "■ <NAME> not found" (the name upper-cased) and ends the run with
// exit code 1; any other error is a run-time error of that code.
bool OpenSharedFile(RunState& state, const Text& name, uint8_t mode, FileHandle* handle);

}  // namespace fc
