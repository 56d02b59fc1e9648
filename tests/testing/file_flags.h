// The immutable flag of a host file (chattr +i), which binds root too.
#pragma once

#include <string>

namespace fc::testing {

// Sets or clears it; false where the file system or the privileges do not
// allow it (it needs CAP_LINUX_IMMUTABLE and ext4, xfs, btrfs or the like).
bool SetImmutable(const std::string& path, bool on);

// Clears it on every file below `dir`, so the directory can be removed.
void ClearImmutableBelow(const std::string& dir);

}  // namespace fc::testing
