// The three services the program runs on. The program gets them from
// StartProgram() (platform/program_platform.h: the host's or the DOS
// program's); unit tests use MemoryPlatform (platform/memory_platform.h).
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
