// The fax as the mailer's last caller (-L): record 0 of LASTCALL.FD/.IM.
#pragma once

#include <string_view>

#include "platform/dos.h"

namespace fc {

struct RunState;

inline constexpr size_t kLastCallerRecordSize = 224;

// Rewrites record 0 of LASTCALL.<tag> (LASTC<task>.<tag> under a task) in
// history_path. The file must exist and hold a whole record; it is never
// extended. Esc while it is held by another task leaves it as it is.
void UpdateLastCallerEntry(RunState& state, std::string_view history_path, std::string_view mailer_tag);

}  // namespace fc
