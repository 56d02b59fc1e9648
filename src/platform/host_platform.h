// The host implementation of the DOS services (POSIX system calls): the
// FAXCRIER_DRIVES drive map, case-insensitive names, user.DOSATTRIB
// attributes, sharing modes on open-file-description locks, the UTF-8
// console, signals as Ctrl-Break.
#pragma once

#include <memory>

#include "platform/program_platform.h"

namespace fc {

// The exit code of a run that ends at start-up because FAXCRIER_DRIVES is
// malformed (no code of the program's own table).
inline constexpr int kExitBadDriveMap = 250;

// Opens /dev/null on closed standard handles first, then reads
// FAXCRIER_DRIVES and FAXCRIER_CONSOLE, installs the Ctrl-Break signal
// handlers and takes the parameters from argv[1..]. StartProgram() on the
// host is this; options that only the Linux program knows belong here,
// before the platform is made. A malformed FAXCRIER_DRIVES ends the process
// here, before any file is touched: one line on standard error that says
// what is wrong, exit code 250. An unset one maps no drive, so that the
// usage text still shows and every path is "path not found".
std::unique_ptr<ProgramPlatform> MakeHostPlatform(int argc, char** argv);

}  // namespace fc
