// The host implementation of the DOS services (POSIX system calls): the
// FAXCRIER_DRIVES drive map, case-insensitive names, user.DOSATTRIB
// attributes, sharing modes on open-file-description locks, the UTF-8
// console, signals as Ctrl-Break.
#pragma once

#include <memory>

#include "platform/program_platform.h"

namespace fc {

// Reads FAXCRIER_DRIVES and FAXCRIER_CONSOLE, installs the Ctrl-Break
// signal handlers and takes the parameters from argv[1..]. StartProgram()
// on the host is this; options that only the Linux program knows belong
// here, before the platform is made.
std::unique_ptr<ProgramPlatform> MakeHostPlatform(int argc, char** argv);

}  // namespace fc
