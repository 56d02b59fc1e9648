#include "mailer/shared_file.h"

#include "driver/file_wait.h"
#include "driver/run_state.h"
#include "driver/text.h"
#include "platform/run_end.h"
#include "support/checked_io.h"
#include "support/file_failure.h"

namespace fc {
namespace {

// A refusal that waiting cannot cure (permission, read-only, not a plain
// file): the entry is given up as after Esc, and the run, which goes on to
// write the netmail, ends with exit code 1 so that the batch sees it.
void GiveUpRefusedFile(RunState& state, const Text& name, DosError error) {
  state.MailerFileRefused = true;
  state.os.console.Diagnostic(Severity::kError, DiagnosticFileName(state.os.fs, name) + " cannot be opened: " +
                                                    FailureReason(state.os.fs, error) +
                                                    "; its entry is left out and the run ends with exit code 1");
}

}  // namespace

bool OpenSharedFile(RunState& state, const Text& name, uint8_t mode, FileHandle* handle) {
  Text upper = UpperText(name);
  NoteFileStep(state, "opening", upper);
  *handle = kNoHandle;
  DosError e = WaitWhileHeld(state, upper, MailerFileWait(), [&] { return state.os.fs.Open(upper, mode, handle); });
  if (e == dos::kOk) return true;
  *handle = kNoHandle;
  if (e == dos::kSharingViolation) return false;  // Esc, or the bound without a terminal
  if (e == dos::kFileNotFound || e == dos::kPathNotFound) {
    state.os.console.WriteLine("\xFE " + upper + " not found");
    EndRun(1);
  }
  if (e == dos::kAccessDenied) {
    GiveUpRefusedFile(state, upper, e);
    return false;
  }
  CheckIo(e);
  return false;
}

}  // namespace fc
