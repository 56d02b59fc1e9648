// The fax as one more call in the mailer's inbound history (-H).
#pragma once

#include <string>
#include <string_view>

#include "platform/dos.h"

namespace fc {

struct RunState;

inline constexpr size_t kInboundHistoryRecordSize = 102;

// The 102-byte record of the newest fax: date and time, the name and the
// remote station, task, connect seconds, file size and pages; every other
// byte 0.
std::string BuildInboundHistoryEntry(const RunState& state);

// Appends the record behind the last whole record of INBOUND.HIS (INB<task>.HIS
// under a task) in history_path. The file must exist. Esc while it is held
// by another task leaves it without an entry.
void AddInboundHistoryEntry(RunState& state, std::string_view history_path);

}  // namespace fc
