#include "platform/host_command_line.h"

#include <string_view>

namespace fc {

HostCommandLine ParseHostCommandLine(int argc, char** argv) {
  HostCommandLine line;
  if (argc >= 2) {
    std::string_view first = argv[1];
    if (first == "--help") line.request = RunOptions::Request::kHelp;
    if (first == "--version") line.request = RunOptions::Request::kVersion;
  }
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--dry-run") {
      line.dry_run = true;
      continue;
    }
    line.params.emplace_back(argv[i]);
  }
  return line;
}

}  // namespace fc
