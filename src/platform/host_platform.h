// The host implementation of the DOS services (POSIX system calls): the
// FAXCRIER_DRIVES drive map, case-insensitive names, user.DOSATTRIB
// attributes, sharing modes on open-file-description locks, the UTF-8
// console, signals as Ctrl-Break.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace fc {

class HostPlatform {
 public:
  virtual ~HostPlatform() = default;
  virtual Platform platform() = 0;
};

// Reads FAXCRIER_DRIVES and FAXCRIER_CONSOLE, installs the Ctrl-Break
// signal handlers and takes the parameters from argv[1..].
std::unique_ptr<HostPlatform> MakeHostPlatform(int argc, char** argv);

}  // namespace fc
