#include "mailer/shared_file.h"

#include "driver/file_wait.h"
#include "driver/run_state.h"
#include "driver/text.h"
#include "support/checked_io.h"
#include "support/file_failure.h"

namespace fc {

FileStatus OpenSharedFileWaiting(RunState& state, const Text& name, uint8_t mode, FileHandle* handle) {
  Text upper = UpperText(name);
  *handle = kNoHandle;
  FileStatus e = WaitWhileHeld(state, upper, MailerFileWait(), [&] { return state.os.fs.Open(upper, mode, handle); });
  if (e != dos::kOk) *handle = kNoHandle;
  return e;
}

void GiveUpMailerFile(RunState& state, const Text& name, std::string_view why) {
  state.MailerFileRefused = true;
  Text line = DiagnosticFileName(state.os.fs, name);
  line += ' ';
  line += why;
  line += "; its entry is left out and the run ends with exit code 1";
  state.os.console.Diagnostic(Severity::kError, line);
}

// An empty history is all the mailer and this program need: DOS makes one
// with a line that ECHO writes empty (a torn record, which the first entry
// replaces).
void SayHowToMakeHistory(RunState& state, const Text& name) {
  state.os.console.Diagnostic(Severity::kError, "make it with ECHO.>" + name +
                                                    " so that each fax is entered, and announced only once");
}

bool OpenSharedFile(RunState& state, const Text& name, uint8_t mode, FileHandle* handle) {
  Text upper = UpperText(name);
  FileStatus e = OpenSharedFileWaiting(state, upper, mode, handle);
  if (e == dos::kOk) return true;
  if (e == dos::kSharingViolation) return false;  // Esc, or the bound without a terminal
  // A missing file is given up like an unusable one: ending the run here
  // would leave the other entry and the netmail undone, and a run after
  // the repair would enter the fax a second time. It keeps its line.
  bool missing = e == dos::kFileNotFound || e == dos::kPathNotFound;
  if (missing) state.os.console.WriteLine("\xFE " + upper + " not found");
  if (missing || e == dos::kAccessDenied) {
    GiveUpMailerFile(state, upper, "cannot be opened: " + FailureReason(e));
    if (missing && upper.ends_with(".HIS")) SayHowToMakeHistory(state, upper);
    return false;
  }
  CheckIo(e);
  return false;
}

}  // namespace fc
