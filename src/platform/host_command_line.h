// The Linux program's own options, which only the host platform knows:
// --help and --version as the whole first parameter (no DOS directory is
// named so), and --dry-run wherever it stands, taken out before the
// parameters are counted, so the DOS switch rule sees the rest as it
// would see them without it (a --dry-run that stayed would be a parameter
// of no switch, and the run would write).
#pragma once

#include <string>
#include <vector>

#include "platform/run_options.h"

namespace fc {

struct HostCommandLine {
  RunOptions::Request request = RunOptions::Request::kRun;
  bool dry_run = false;
  std::vector<std::string> params;  // argv[1..] without the options
};

HostCommandLine ParseHostCommandLine(int argc, char** argv);

}  // namespace fc
