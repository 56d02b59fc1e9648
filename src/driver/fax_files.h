// How the driver meets the fax software's files: the open that waits out
// a lock.
#pragma once

#include "platform/dos_terms.h"
#include "platform/file_system.h"

namespace fc {

struct RunState;

// Opens an existing file of the fax software read-only, deny none. A
// sharing refusal is tried again every 500 ms from one budget of 31
// refusals for the whole run (LockRetryCount); the 31st ends the run with
// exit code 162. File not found ends it with exit code 4, any other error
// (a refusal that waiting cannot cure among them) as a run-time error of
// that number. Returns only with the file open.
FileHandle OpenWithLockRetry(RunState& state, const Text& path);

}  // namespace fc
