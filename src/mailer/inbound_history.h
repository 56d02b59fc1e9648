// The fax as one more call in the mailer's inbound history (-H).
#pragma once

#include <string_view>

#include "platform/dos.h"

namespace fc {

struct RunState;

inline constexpr size_t kInboundHistoryRecordSize = 102;

// Appends the record behind the last whole record of INBOUND.HIS (INB<task>.HIS
// under a task) in history_path. The file must exist. Esc while it is held
// by another task leaves it without an entry.
void AddInboundHistoryEntry(RunState& state, std::string_view history_path);

}  // namespace fc
