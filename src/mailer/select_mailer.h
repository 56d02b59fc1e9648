// Choosing FrontDoor or InterMail and reading its setup file.
#pragma once

#include "driver/switches.h"
#include "mailer/mailer_setup.h"
#include "platform/system.h"

namespace fc {

struct RunState;

// The mailer the run serves: FrontDoor when FD is set and -IM not given,
// else InterMail when IM is set, else none.
MailerKind ChooseMailer(System& sys, const Switches& switches);

// Whether the command line asks for the inbound-history entry (-H, /H).
bool InboundHistoryAsked(const Switches& switches);

// The setup of the mailer `kind`, read once per run: the first call reads
// it (ReadMailerSetup, which may end the run) and keeps it in the run
// state, a later call gives what that one read.
const MailerSetup& MailerSetupOnce(RunState& state, MailerKind kind);

// Chooses the mailer (FD, IM, -IM), reads its setup file, prints the mailer
// line and makes the -H and -L entries, with their lines (both are written
// once the fax is announced, by WriteHeldMailerEntries). Returns an empty setup when no
// mailer is found; may end the run (exit 1, run-time errors).
MailerSetup SelectMailer(RunState& state);

}  // namespace fc
