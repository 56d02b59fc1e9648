// The platform of the running program, made from what the process was
// started with. Each target's main() makes its run from it:
//
//   auto program = StartProgram(argc, argv);
//   RunState state(program->platform());
//   return RunFaxCrier(state);   // the Linux program: RunLinuxProgram(state)
//
// Host: argv as the C run time hands it over (platform/host/platform.cc
// reads the drive map and the console options). DOS: the start-up code
// builds argc/argv from the PSP's command tail (platform/dos/).
#pragma once

#include <memory>

#include "platform/platform.h"

namespace fc {

class ProgramPlatform {
 public:
  virtual ~ProgramPlatform() = default;
  virtual Platform platform() = 0;
};

// The target's platform for this process; argv[1..] are the parameters.
std::unique_ptr<ProgramPlatform> StartProgram(int argc, char** argv);

}  // namespace fc
