// What the mailer's setup file tells the rest of the program.
#pragma once

#include <string>

#include "netmail/fido_address.h"
#include "platform/dos.h"

namespace fc {

enum class MailerKind { kNone, kFrontDoor, kInterMail };

struct MailerSetup {
  MailerKind kind = MailerKind::kNone;
  Text SystemPath;   // at most 71; upper case, full path, ends in "\"
  Text HistoryPath;  // at most 71; empty or ends in "\"
  Text NetmailPath;  // at most 71; empty or ends in "\"
  FidoAddress MainAddress;
  Text SysopName;    // at most 37
};

}  // namespace fc
