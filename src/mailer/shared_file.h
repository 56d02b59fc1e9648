// Opening the mailer's shared history files, waiting out other tasks.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos_terms.h"
#include "platform/file_system.h"

namespace fc {

struct RunState;

// Opens an existing file in `mode` (34 for the history files). While
// another task holds it (a sharing refusal) waits in 500 ms steps until it
// opens or the user presses Esc (other keys are dropped); without a
// terminal, where no key can come, for 31 refusals at most. Gives 0 with
// *handle open, 32 when the wait was given up, or the error of the open;
// prints nothing itself but the wait's diagnostic.
FileStatus OpenSharedFileWaiting(RunState& state, const Text& name, uint8_t mode, FileHandle* handle);

// OpenSharedFileWaiting for a history file whose entry the run may do
// without. Returns true with *handle open, false when the entry is left
// out: the wait was given up (Esc, or its bound), or the file cannot be
// used at all. A missing file or directory prints "■ <NAME> not found"
// (the name upper-cased); it and a refusal that waiting cannot cure
// (access denied) give the entry up at once, with a diagnostic line, and
// mark the run to end with exit code 1 once the netmail is written. Any
// other error is a run-time error of that code.
bool OpenSharedFile(RunState& state, const Text& name, uint8_t mode, FileHandle* handle);

// For a missing inbound history: a diagnostic line that tells how to make
// it, in DOS words ("make it with ECHO.>C:\FD\INB2.HIS ...").
void SayHowToMakeHistory(RunState& state, const Text& name);

// Gives up the entry of a history file that cannot take it (`why`: "cannot
// be opened: ...", "would grow to 4 GiB"): a diagnostic line, and the run,
// which goes on to write the netmail, ends with exit code 1 so that the
// batch sees it.
void GiveUpMailerFile(RunState& state, const Text& name, std::string_view why);

}  // namespace fc
