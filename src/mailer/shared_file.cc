#include "mailer/shared_file.h"

#include "driver/delay.h"
#include "driver/run_state.h"
#include "driver/text.h"
#include "platform/run_end.h"
#include "support/checked_io.h"

namespace fc {
namespace {

constexpr uint8_t kEsc = 27;
constexpr uint16_t kLockWaitMs = 500;

// Takes a waiting key, if any; an extended key (0 first) counts by its
// second code.
bool EscPressed(RunState& state) {
  Console& con = state.os.console;
  if (!con.KeyWaiting()) return false;
  uint8_t code = con.ReadKey();
  if (code == 0) code = con.KeyWaiting() ? con.ReadKey() : 0;
  return code == kEsc;
}

}  // namespace

bool OpenSharedFile(RunState& state, const Text& name, uint8_t mode, FileHandle* handle) {
  Text upper = UpperText(name);
  for (;;) {
    *handle = kNoHandle;
    DosError e = state.os.fs.Open(upper, mode, handle);
    if (e == dos::kOk) return true;
    if (e == dos::kSharingViolation) {
      DelayMs(state, kLockWaitMs);
      if (EscPressed(state)) return false;
      continue;
    }
    if (e == dos::kFileNotFound || e == dos::kPathNotFound) {
      state.os.console.WriteLine("\xFE " + upper + " not found");
      EndRun(1);
    }
    CheckIo(e);
  }
}

}  // namespace fc
