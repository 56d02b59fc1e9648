// From the fax report to the mailer: mailer selection, history entries and
// (under -N) the netmail.
#pragma once

#include "mailer/mailer_setup.h"
#include "netmail/netmail_request.h"
#include "platform/dos_terms.h"
#include "platform/file_system.h"

namespace fc {

struct RunState;

// Selects the mailer (which writes the -H and -L entries), then under -N
// writes the netmail from the system to its operator: subject the fax
// file, text the report. `report_file_name` counts to kReportFileNameMax characters;
// the text is read from its start through `report_file`, the report's
// open handle, which stays open for the caller.
void ComposeNetmail(RunState& state, const Text& report_file_name, FileHandle report_file);

// Whether -N names the folder itself (two characters or more), and the
// folder: that one, or else the mailer's netmail folder.
bool NetmailFolderGiven(RunState& state);
Text NetmailFolderOf(RunState& state, const MailerSetup& setup);

// Names, addresses (-A or the mailer's main address), folder (-N<path> or
// the mailer's netmail folder), subject and attributes of the netmail.
void PrepareNetmailRequest(RunState& state, const MailerSetup& setup, NetmailRequest& request);

}  // namespace fc
