// The fixed texts that tell FrontDoor and InterMail apart.
#pragma once

#include <string_view>

#include "mailer/mailer_setup.h"

namespace fc {

struct MailerTexts {
  std::string_view env_var;      // holds the system path
  std::string_view tag;          // the last-caller file's extension
  std::string_view setup_base;   // the setup file: base and extension
  std::string_view setup_ext;
  std::string_view running;      // the mailer line
  std::string_view path_invalid[2];
  std::string_view setup_missing[2];
};

// The texts of FrontDoor or InterMail (not of kNone).
const MailerTexts& TextsOf(MailerKind kind);

}  // namespace fc
