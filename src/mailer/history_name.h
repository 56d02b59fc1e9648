// The names of the mailer's history files, which depend on the task.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos_terms.h"

namespace fc {

// The history directory (its first kMailerPathMax characters, trailing NULs gone, a
// backslash added; empty: the current directory) followed by `name`.
Text InHistoryDirectory(std::string_view history_path, std::string_view name);

// `single` without a task, else `per_task` and the task number: INBOUND or
// INB2, LASTCALL or LASTC2 (at most 8 characters).
Text TaskBaseName(std::string_view single, std::string_view per_task, bool task_present, uint8_t task_number);

}  // namespace fc
