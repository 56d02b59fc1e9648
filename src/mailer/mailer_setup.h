// What the mailer's setup file tells the rest of the program.
#pragma once

#include <string>

#include "netmail/fido_address.h"
#include "platform/dos_terms.h"

namespace fc {

// The longest directory the setup gives (system, history, netmail path).
inline constexpr size_t kMailerPathMax = 71;
// The longest operator name.
inline constexpr size_t kSysopNameMax = 37;

enum class MailerKind { kNone, kFrontDoor, kInterMail };

struct MailerSetup {
  MailerKind kind = MailerKind::kNone;
  Text SystemPath;   // at most kMailerPathMax; upper case, full path, ends in "\"
  Text HistoryPath;  // at most kMailerPathMax; empty or ends in "\"
  Text NetmailPath;  // at most kMailerPathMax; empty or ends in "\"
  FidoAddress MainAddress;
  Text SysopName;    // at most kSysopNameMax
};

}  // namespace fc
