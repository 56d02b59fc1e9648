// The host implementation of the DOS services (POSIX system calls): the
// FAXCRIER_DRIVES drive map, case-insensitive names, user.DOSATTRIB
// attributes, sharing modes on open-file-description locks, the UTF-8
// console, signals as Ctrl-Break.
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "platform/exit_codes.h"
#include "platform/host/command_line.h"
#include "platform/host/confinement.h"
#include "platform/host/console.h"
#include "platform/host/file_system.h"
#include "platform/host/signals.h"
#include "platform/host/standard_handles.h"
#include "platform/host/system.h"
#include "platform/overlay/file_system.h"
#include "platform/program_platform.h"

namespace fc {
namespace {

// A run that ends at start-up because FAXCRIER_DRIVES is malformed, and
// one that cannot be confined to the drives (host/confinement.h): the
// drives it was given cannot be its world.
constexpr int kExitBadDriveMap = exit_code::kBadDrives;
constexpr int kExitNotConfined = exit_code::kBadDrives;

std::string CurrentHostDirectory() {
  if (char* cwd = getcwd(nullptr, 0)) {
    std::string dir = cwd;
    free(cwd);
    return dir;
  }
  return "/";
}

// The parameters as one command tail, joined by one blank as DOS hands
// them over.
Text TailOf(const std::vector<std::string>& params) {
  Text tail;
  for (const std::string& p : params) tail += (tail.empty() ? "" : " ") + p;
  return tail;
}

// A dry run puts the overlay between the program and the host's files.
class HostPlatformImpl : public ProgramPlatform {
 public:
  HostPlatformImpl(DriveMap drives, const std::string& cwd, const HostCommandLine& line,
                   const ConfinementInForce& confinement)
      : fs_(std::move(drives), cwd, confinement.mode, line.dry_run),
        overlay_(line.dry_run ? std::make_unique<OverlayFileSystem>(fs_) : nullptr),
        console_(ConsoleOptionsFromEnvironment()),
        sys_(console_, TailOf(line.params), line.Options(overlay_.get())) {
    if (!confinement.warning.empty()) console_.Diagnostic(Severity::kWarning, confinement.warning);
  }

  Platform platform() override {
    FileSystem& fs = overlay_ ? static_cast<FileSystem&>(*overlay_) : fs_;
    return Platform{fs, console_, sys_};
  }

 private:
  HostFileSystem fs_;
  std::unique_ptr<OverlayFileSystem> overlay_;
  HostConsole console_;
  HostSystem sys_;
};

// The program has not started: nothing but the line on standard error,
// no colour reset on the console.
[[noreturn]] void EndAtStartUp(const std::string& problem, int code) {
  ConsoleOptions options = ConsoleOptionsFromEnvironment();
  options.ansi = false;
  {
    HostConsole console(options);
    console.Diagnostic(Severity::kError, problem);
  }
  std::exit(code);
}

}  // namespace

// Opens /dev/null on closed standard handles first, then reads
// FAXCRIER_DRIVES and FAXCRIER_CONSOLE, installs the Ctrl-Break signal
// handlers and takes the parameters from argv[1..]; options that only the
// Linux program knows belong here, before the platform is made. Then the
// time zone is read and the process confined to the drives (read-only
// for a dry run). A
// malformed FAXCRIER_DRIVES ends the process here, before any file is
// touched: one line on standard error that says what is wrong, exit code
// 250. A process that cannot be confined (too low a limit of open files)
// ends here as well, with its line and 250. An unset one maps no drive, so that the usage text still shows and
// every path is "path not found".
std::unique_ptr<ProgramPlatform> StartProgram(int argc, char** argv) {
  OpenClosedStandardHandles();
  InstallBreakHandlers();
  std::string cwd = CurrentHostDirectory();
  HostCommandLine line = ParseHostCommandLine(argc, argv);
  const char* map = std::getenv("FAXCRIER_DRIVES");
  // --help and --version answer whatever the drive map says.
  if (map && line.request == RunOptions::Request::kRun) {
    if (std::string problem = DriveMapProblem(map); !problem.empty()) EndAtStartUp(problem, kExitBadDriveMap);
  }
  DriveMap drives = ParseDriveMap(map ? map : "", cwd);
  // The time zone is read from outside the drives once, now; from here on
  // the run reaches nothing but the drives (host/confinement.h).
  tzset();
  ConfinementInForce confinement = ConfineToDrives(drives, line.dry_run);
  if (!confinement.failure.empty() && line.request == RunOptions::Request::kRun)
    EndAtStartUp(confinement.failure, kExitNotConfined);
  return std::make_unique<HostPlatformImpl>(std::move(drives), cwd, line, confinement);
}

}  // namespace fc
