#include "mailer/select_mailer.h"

namespace fc {

// Placeholder until the mailer integration lands.
MailerSetup SelectMailer(RunState&) { return MailerSetup{}; }

}  // namespace fc
