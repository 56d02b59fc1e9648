// A run that finds no mailer: told on standard error, and where the
// command line shows that a mailer was meant, not ended as a success.
#pragma once

namespace fc {

struct RunState;

// SelectMailer found no mailer (neither FD nor IM set, as after a full DOS
// environment; or -IM without IM). When -H or -L asks for the mailer's
// files and -A does not give the address a run without a mailer takes,
// says so on standard error and ends the run with 1, as a missing setup
// file does: no entry, no netmail to 0:0/0. Otherwise the run goes on, and
// a warning on standard error tells what goes without the mailer (the
// entries asked for, the netmail's address); nothing when nothing does.
void GoOnWithoutMailer(RunState& state);

}  // namespace fc
