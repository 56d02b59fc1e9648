#include "driver/fax_files.h"

#include "driver/file_wait.h"
#include "driver/run_state.h"
#include "platform/exit_codes.h"
#include "platform/run_end.h"
#include "support/checked_io.h"

namespace fc {

FileHandle OpenWithLockRetry(RunState& state, const Text& path) {
  FileHandle handle = kNoHandle;
  FileStatus e = WaitWhileHeld(state, path, FaxSoftwareFileWait(state.LockRetryCount),
                             [&] { return state.os.fs.Open(path, dos::kModeReadDenyNone, &handle); });
  if (e == dos::kOk) return handle;
  if (e == dos::kSharingViolation) EndStillHeld(state.os.console);
  if (e == dos::kFileNotFound) {
    state.os.console.WriteLine("\xFE File not Found !");
    state.os.console.WriteLine("\xFE Exiting with Errorlevel 4");
    EndRun(exit_code::kVanished);
  }
  CheckIo(e);
  return kNoHandle;  // not reached: CheckIo ended the run
}

}  // namespace fc
