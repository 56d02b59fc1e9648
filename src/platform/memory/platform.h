// The whole in-memory platform in one object, for unit tests:
//
//   MemoryPlatform mem;
//   mem.fs.AddFile("D:\\ZFAX\\ZFAX.CFG", bytes);
//   mem.sys.env["TASK"] = "2";
//   mem.sys.command_tail = "D:\\ZFAX -H -L -N";
//   RunState state(mem.platform());
#pragma once

#include "platform/memory/console.h"
#include "platform/memory/file_system.h"
#include "platform/memory/system.h"
#include "platform/platform.h"

namespace fc {

struct MemoryPlatform {
  MemoryFileSystem fs;
  MemoryConsole console;
  MemorySystem sys{console};

  MemoryPlatform() { fs.break_flag = &console.break_pending; }
  MemoryPlatform(const MemoryPlatform&) = delete;
  MemoryPlatform& operator=(const MemoryPlatform&) = delete;

  Platform platform() { return Platform{fs, console, sys}; }
};

}  // namespace fc
