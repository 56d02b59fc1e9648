// Ctrl-Break on the host: SIGINT, SIGTERM and SIGHUP are noted when they
// arrive and act at the next console operation or wait, as DOS checks for
// Ctrl-Break. The handlers use SA_RESTART and only set a flag, so a file
// being written is never left half-written by the signal itself.
#pragma once

namespace fc {

// Installs the handlers; also ignores SIGPIPE (a closed console pipe must
// not end the run between two file writes) and SIGXFSZ (a file-size limit
// shows as a short write, error 101).
void InstallBreakHandlers();

// True once when a break has arrived since the last call.
bool TakeBreak();

}  // namespace fc
