#include "mailer/mailer_kind.h"

namespace fc {
namespace {

constexpr MailerTexts kFrontDoor{
    "FD",
    "FD",
    "SETUP",
    ".FD",
    "\xFE Running under FrontDoor",
    {"\xFE FrontDoor System Path Invalid.", "\xFE Please Change FD Environment Variable."},
    {"\xFE SETUP.FD not found", "\xFE Use FDSETUP.EXE to Create it"},
};

constexpr MailerTexts kInterMail{
    "IM",
    "IM",
    "FD",
    ".SYS",
    "\xFE Running under InterMail",
    {"\xFE InterMail System Path Invalid.", "\xFE Please Change IM Environment Variable."},
    {"\xFE FD.SYS not found", "\xFE Use IMSETUP.EXE to Create it"},
};

}  // namespace

const MailerTexts& TextsOf(MailerKind kind) { return kind == MailerKind::kInterMail ? kInterMail : kFrontDoor; }

}  // namespace fc
