// The names of the mailer's history files, which depend on the task.
#pragma once

#include <string_view>

#include "platform/dos.h"

namespace fc {

struct RunState;

// The longest remote name both history records hold.
inline constexpr size_t kRemoteFaxNameMax = 30;

// The "Remote Fax [Name.Ext]" text of the newest fax, cut to
// kRemoteFaxNameMax characters, as both history files show it.
Text RemoteFaxName(const RunState& state);

// The history directory (its first kMailerPathMax characters, trailing NULs gone, a
// backslash added; empty: the current directory) followed by `name`.
Text InHistoryDirectory(std::string_view history_path, std::string_view name);

// `single` without a task, else `per_task` and the task number: INBOUND or
// INB2, LASTCALL or LASTC2 (at most 8 characters).
Text TaskBaseName(const RunState& state, std::string_view single, std::string_view per_task);

}  // namespace fc
