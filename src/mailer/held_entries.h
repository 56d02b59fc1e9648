// The -H and -L entries, made when the mailer is selected and written
// once the fax is announced.
#pragma once

namespace fc {

struct RunState;

// Writes the entries that wait in the history files the run holds: the
// inbound history's first, then the last caller's, and lets go of both.
// Called at once when the fax is announced (the netmail has its name, or,
// without one, the report is done), before anything else may fail, so
// that no failure after the announcement costs the entries. Nothing for a
// file the run does not hold.
void WriteHeldMailerEntries(RunState& state);

}  // namespace fc
