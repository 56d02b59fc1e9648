#include "platform/host_platform.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/host_console.h"
#include "platform/host_file_system.h"
#include "platform/host_signals.h"
#include "platform/host_system.h"

namespace fc {
namespace {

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

}  // namespace

std::unique_ptr<ProgramPlatform> MakeHostPlatform(int argc, char** argv) {
  InstallBreakHandlers();
  std::string cwd = CurrentHostDirectory();
  const char* map = std::getenv("FAXCRIER_DRIVES");
  DriveMap drives = ParseDriveMap(map ? map : "", cwd);
  return std::make_unique<HostPlatformImpl>(std::move(drives), cwd, CommandTailOf(argc, argv));
}

std::unique_ptr<ProgramPlatform> StartProgram(int argc, char** argv) { return MakeHostPlatform(argc, argv); }

}  // namespace fc
