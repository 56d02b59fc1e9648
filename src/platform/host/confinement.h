// The drives are the program's whole world, and the kernel keeps it so.
//
// At start-up, once everything it needs from outside the drives is read
// (the time zone) and the standard handles are open, the Linux program
// restricts itself with Landlock: it may read, create, write, truncate,
// rename and delete files below the mapped drive directories, and write
// /dev/null; nothing else anywhere, whatever link a path passes through
// or meets at its end, and whenever the link was put there. The kernel
// refuses any other access with EACCES, which the run reads as access
// denied (5). A dry run may only read. Descriptors opened before (the
// standard handles, the journal) and locks on open files are not
// affected; names outside can still be looked at (stat), never opened.
//
// Where the kernel has no Landlock, every path is resolved from its
// drive's root directory, opened at start-up, with openat2 and
// RESOLVE_BENEATH: a link that leads above the root, an absolute link
// and a /proc magic link are refused. Where openat2 is missing too, the
// program says so once on standard error and checks, before each access,
// that the directory of the path lies inside its drive.
#pragma once

#include <string>

#include "platform/host/paths.h"

namespace fc {

enum class Confinement {
  kKernel,   // Landlock holds the process inside the drives
  kBeneath,  // each path resolved beneath its drive's root (openat2)
  kChecked,  // the program checks where each directory lies
};

struct ConfinementInForce {
  Confinement mode = Confinement::kChecked;
  int landlock_abi = 0;  // the kernel's Landlock ABI version; 0 without Landlock
  std::string warning;   // a line for standard error, or empty
  // Why the process could not be confined at all (a limit of open files
  // or memory stopped every way), a line for standard error; empty when
  // it is confined. The run must then end before it touches a file.
  std::string failure;
};

// Restricts the process to the drives of `drives` (read only when
// `read_only`) with the strongest means the kernel has. Irreversible;
// the process must open nothing outside the drives afterwards. A kernel
// that refuses a means leaves the next one; a limit of the process (too
// low a limit of open files) that stops the set-up is a failure.
ConfinementInForce ConfineToDrives(const DriveMap& drives, bool read_only);

// The Landlock ABI version of the running kernel, 0 where it has none.
int LandlockAbi();

}  // namespace fc
