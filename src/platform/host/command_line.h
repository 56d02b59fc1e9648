// The Linux program's own options (linux_options.h), wherever they stand
// and in any case, taken out before the parameters are counted, so the DOS
// switch rule sees the rest as it would see them without them (a
// --dry-run that stayed would be a parameter of no switch, and the run
// would write). A word that looks like an option and is none of ours
// refuses the run before anything is read or written.
#pragma once

#include <string>
#include <vector>

#include "platform/run_options.h"

namespace fc {

struct HostCommandLine {
  // --help or --version, whichever comes first; kRefuse for a word that
  // is no option of ours (refusal says which), before all else.
  RunOptions::Request request = RunOptions::Request::kRun;
  bool dry_run = false;  // --dry-run, or --check
  bool check = false;    // --check
  std::string refusal;
  std::vector<std::string> params;  // argv[1..] without the options

  RunOptions Options(const ChangeList* overlay) const { return RunOptions{request, overlay, check, refusal}; }
};

HostCommandLine ParseHostCommandLine(int argc, char** argv);

}  // namespace fc
