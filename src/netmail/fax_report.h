// The twelve-line fax report in ZFAX's TEMP directory.
#pragma once

#include <string_view>

#include "faxdata/received_fax.h"
#include "platform/dos_terms.h"

namespace fc {

struct RunState;

// Writes TEMP\ZF<TASK>.TMP and holds it against a second run of the task
// (which waits for it) while ComposeNetmail copies it, then closes it and
// deletes it under -N or announces it. A TASK text that gives no plain
// file name in TEMP, or under -N a fax file path longer than the 71
// characters of the netmail's subject, ends the run with exit code 1
// before anything is written.
void WriteFaxReport(RunState& state);

// FaxDirectory (trailing NULs dropped, one backslash) + "TEMP\ZF" + the
// TASK text as set + ".TMP", cut to 79 characters.
Text ReportFileName(std::string_view fax_directory, std::string_view task);

// The report's twelve lines on the fax, each ended by CR LF.
Text ReportText(const ReceivedFax& fax);

}  // namespace fc
