// The host implementation of the DOS services (POSIX system calls): the
// FAXCRIER_DRIVES drive map, case-insensitive names, user.DOSATTRIB
// attributes, sharing modes on open-file-description locks, the UTF-8
// console, signals as Ctrl-Break.
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "platform/host_console.h"
#include "platform/host_file_system.h"
#include "platform/host_signals.h"
#include "platform/host_standard_handles.h"
#include "platform/host_system.h"
#include "platform/program_platform.h"

namespace fc {
namespace {

// The exit code of a run that ends at start-up because FAXCRIER_DRIVES is
// malformed (no code of the program's own table).
constexpr int kExitBadDriveMap = 250;

std::string CurrentHostDirectory() {
  if (char* cwd = getcwd(nullptr, 0)) {
    std::string dir = cwd;
    free(cwd);
    return dir;
  }
  return "/";
}

class HostPlatformImpl : public ProgramPlatform {
 public:
  HostPlatformImpl(DriveMap drives, const std::string& cwd, Text tail)
      : fs_(std::move(drives), cwd), console_(ConsoleOptionsFromEnvironment()), sys_(console_, std::move(tail)) {}

  Platform platform() override { return Platform{fs_, console_, sys_}; }

 private:
  HostFileSystem fs_;
  HostConsole console_;
  HostSystem sys_;
};

// The program has not started: nothing but the line on standard error,
// no colour reset on the console.
[[noreturn]] void EndWithBadDriveMap(const std::string& problem) {
  ConsoleOptions options = ConsoleOptionsFromEnvironment();
  options.ansi = false;
  {
    HostConsole console(options);
    console.Diagnostic(Severity::kError, problem);
  }
  std::exit(kExitBadDriveMap);
}

}  // namespace

// Opens /dev/null on closed standard handles first, then reads
// FAXCRIER_DRIVES and FAXCRIER_CONSOLE, installs the Ctrl-Break signal
// handlers and takes the parameters from argv[1..]; options that only the
// Linux program knows belong here, before the platform is made. A
// malformed FAXCRIER_DRIVES ends the process here, before any file is
// touched: one line on standard error that says what is wrong, exit code
// 250. An unset one maps no drive, so that the usage text still shows and
// every path is "path not found".
std::unique_ptr<ProgramPlatform> StartProgram(int argc, char** argv) {
  OpenClosedStandardHandles();
  InstallBreakHandlers();
  std::string cwd = CurrentHostDirectory();
  const char* map = std::getenv("FAXCRIER_DRIVES");
  if (map) {
    if (std::string problem = DriveMapProblem(map); !problem.empty()) EndWithBadDriveMap(problem);
  }
  DriveMap drives = ParseDriveMap(map ? map : "", cwd);
  return std::make_unique<HostPlatformImpl>(std::move(drives), cwd, CommandTailOf(argc, argv));
}

}  // namespace fc
