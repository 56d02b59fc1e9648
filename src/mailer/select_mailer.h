// Choosing FrontDoor or InterMail and reading its setup file.
#pragma once

#include "mailer/mailer_setup.h"

namespace fc {

struct RunState;

// Chooses the mailer (FD, IM, -IM), reads its setup file, prints the mailer
// line and writes the -H and -L entries. Returns an empty setup when no
// mailer is found; may end the run (exit 1, run-time errors).
MailerSetup SelectMailer(RunState& state);

}  // namespace fc
