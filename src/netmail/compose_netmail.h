// From the fax report to the mailer: mailer selection, history entries and
// (under -N) the netmail.
#pragma once

#include "platform/dos.h"

namespace fc {

struct RunState;

void ComposeNetmail(RunState& state, const Text& report_file_name);

}  // namespace fc
