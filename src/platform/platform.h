// The three services the program runs on. The program gets them from
// StartProgram() (platform/program_platform.h: the host's or the DOS
// program's); unit tests use MemoryPlatform (platform/memory/platform.h).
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

// A safe point of the run: a break that has arrived ends the run here
// (as Console::CheckBreak: "^C", exit code 255), where nothing is half
// done. Loops that may run long pass one at every turn.
inline void StopAtBreak(const Platform& os) {
  if (os.sys.BreakPending()) os.console.CheckBreak();
}

}  // namespace fc
