// The one place where host errors become DOS error codes.
#pragma once

#include <string>

#include "platform/dos.h"

namespace fc {

// Maps an errno value to the DOS code. `host_path` is the path the failed
// call worked on: a missing entry is "file not found" (2) when its
// directory exists and "path not found" (3) when it does not.
DosError DosErrorFromErrno(int err, const std::string& host_path = std::string());

}  // namespace fc
