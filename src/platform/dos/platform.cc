// StartProgram() of the DOS program: the platform from DOS itself. The
// parameters come from the PSP's command tail, as DOS handed it over, so
// argc and argv (built from the same tail by the start-up code) are not
// needed here.
#include <memory>

#include "platform/dos/console.h"
#include "platform/dos/file_system.h"
#include "platform/dos/system.h"
#include "platform/program_platform.h"

namespace fc {
namespace {

class DosPlatform : public ProgramPlatform {
 public:
  DosPlatform() : sys_(console_) {}
  Platform platform() override { return Platform{fs_, console_, sys_}; }

 private:
  dosx::DosFileSystem fs_;
  dosx::DosConsole console_;
  dosx::DosSystem sys_;
};

}  // namespace

std::unique_ptr<ProgramPlatform> StartProgram(int, char**) { return std::make_unique<DosPlatform>(); }

}  // namespace fc
