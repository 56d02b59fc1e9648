#include "platform/host/command_line.h"

#include <string_view>

#include "platform/host/linux_options.h"

namespace fc {

HostCommandLine ParseHostCommandLine(int argc, char** argv) {
  using Request = RunOptions::Request;
  HostCommandLine line;
  for (int i = 1; i < argc; ++i) {
    std::string_view parameter = argv[i];
    switch (LinuxOptionOf(parameter)) {
      case LinuxOption::kNone:
        line.params.emplace_back(parameter);
        break;
      case LinuxOption::kHelp:
      case LinuxOption::kVersion:
        if (line.request == Request::kRun)
          line.request = LinuxOptionOf(parameter) == LinuxOption::kHelp ? Request::kHelp : Request::kVersion;
        break;
      case LinuxOption::kCheck:
        line.check = true;
        [[fallthrough]];
      case LinuxOption::kDryRun:
        line.dry_run = true;
        break;
      case LinuxOption::kUnknown:
        if (line.refusal.empty()) line.refusal = UnknownOptionLine(parameter);
        break;
    }
  }
  if (!line.refusal.empty()) line.request = Request::kRefuse;
  return line;
}

}  // namespace fc
