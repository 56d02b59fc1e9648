// Ctrl-Break on the host: SIGINT, SIGTERM and SIGHUP are noted when they
// arrive and act at the next console operation, wait or safe point of the
// run, as DOS checks for Ctrl-Break. The handlers use SA_RESTART and only
// set a flag, so a file being written is never left half-written by the
// signal itself.
#pragma once

namespace fc {

// Installs the handlers; also ignores SIGPIPE (a closed console pipe must
// not end the run between two file writes) and SIGXFSZ (a file-size limit
// shows as a short write, error 101).
void InstallBreakHandlers();

// True once when a break has arrived since the last call; never once
// breaks are ignored.
bool TakeBreak();

// Whether a break has arrived and not been taken; takes nothing.
bool BreakArrived();

// From now on every break is dropped: TakeBreak() and BreakArrived() say
// false.
void IgnoreBreaksFromNowOn();

}  // namespace fc
