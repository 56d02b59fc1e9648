// The one place where host errors become DOS error codes and the words
// of a diagnostic.
#pragma once

#include <string>

#include "platform/dos.h"

namespace fc {

// Maps an errno value to the DOS code. `host_path` is the path the failed
// call worked on: a missing entry is "file not found" (2) when its
// directory exists and "path not found" (3) when it does not.
DosError DosErrorFromErrno(int err, const std::string& host_path = std::string());

// A short plain text of what an errno value means for a file, for the
// diagnostics: "permission denied", "read-only file system".
std::string HostErrorText(int err);

}  // namespace fc
