#include "netmail/compose_netmail.h"

#include "mailer/select_mailer.h"

namespace fc {

// Placeholder until the netmail composition lands: selects the mailer so
// the history entries are already written.
void ComposeNetmail(RunState& state, const Text& report_file_name) {
  (void)report_file_name;
  SelectMailer(state);
}

}  // namespace fc
