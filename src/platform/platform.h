// The three services the program runs on. The host implementation comes
// from MakeHostPlatform() (platform/host_platform.h); unit tests use
// MemoryPlatform (platform/memory_platform.h).
#pragma once

#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/system.h"

namespace fc {

struct Platform {
  FileSystem& fs;
  Console& console;
  System& sys;
};

}  // namespace fc
