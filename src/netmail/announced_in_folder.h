// Each fax announced once, also where its history entry could not be
// written: the netmail an earlier run wrote for the fax remembers it.
#pragma once

#include <cstddef>
#include <string_view>

#include "faxdata/received_fax.h"

namespace fc {

struct RunState;

// How many of the netmail folder's highest-numbered messages are looked
// at: a fax's netmail stays among them for as long as a few calls bring a
// few more messages.
inline constexpr size_t kRecentMessages = 16;

// Whether the bytes of a stored message (its start, at least the header)
// are the netmail this program writes for `fax`: from FaxCrier, the fax
// file as the subject, and the fax's report, line by line, as the text.
bool IsNetmailOfFax(std::string_view message, const ReceivedFax& fax);

// Under -H and -N with a mailer, once the inbound history showed no entry
// of the fax (or could not be looked into): looks at the netmail folder's
// kRecentMessages highest-numbered messages, and ends the run as a fax
// found in the history does (exit code 163, nothing written) when one is
// the netmail of this fax. A message that cannot be read is passed over.
void EndIfNetmailTellsOfFax(RunState& state);

}  // namespace fc
