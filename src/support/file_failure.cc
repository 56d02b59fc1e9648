#include "support/file_failure.h"

#include "driver/numbers.h"
#include "driver/run_state.h"

namespace fc {
namespace {

// Run-time errors from 200 on (arithmetic, heap, stack) have nothing to do
// with a file.
bool IsFileError(int number) { return number > 0 && number < 200; }

// English words for a DOS error code or a run-time file error number.
Text DosErrorWords(DosError error) {
  switch (error) {
    case dos::kInvalidFunction: return "invalid function";
    case dos::kFileNotFound: return "file not found";
    case dos::kPathNotFound: return "path not found";
    case dos::kTooManyOpenFiles: return "too many open files";
    case dos::kAccessDenied: return "access denied";
    case dos::kInvalidHandle: return "invalid handle";
    case dos::kNotEnoughMemory: return "not enough memory";
    case dos::kNotSameDevice: return "not the same device";
    case dos::kNoMoreFiles: return "no more files";
    case 21: return "drive not ready";
    case 30: return "read fault";
    case 31: return "general failure";
    case dos::kSharingViolation: return "held by another program";
    case dos::kFileExists: return "the file exists";
    case dos::kReadPastEnd: return "the file is shorter than it must be";
    case dos::kDiskWrite: return "disk full";
    case dos::kFileNotOpen: return "file not open";
    default: return "DOS error " + NumberText(error);
  }
}

}  // namespace

void NoteFileStep(RunState& state, std::string_view verb, const Text& path, DosError cause) {
  state.file_step.verb = Text(verb);
  state.file_step.path = path;
  state.file_step.cause = cause;
}

Text DiagnosticFileName(FileSystem& fs, const Text& path) {
  std::string host = fs.HostPathFor(path);
  return host.empty() ? path : path + " (" + host + ")";
}

// DOS's words first, as the DOS program says them, so that both programs
// give one reason; the host adds its own behind them, where it has any
// to add. The run time's own errors (100 and up: a short read, a full
// disk) say all there is.
Text FailureReason(FileSystem& fs, DosError error) {
  Text words = DosErrorWords(error);
  std::string detail = error < dos::kReadPastEnd ? fs.LastFailureDetail() : std::string();
  return detail.empty() || detail == words ? words : words + " (" + detail + ")";
}

void TakeFailedFileStep(RunState& state, const RunEnd& end) {
  FileStep& step = state.file_step;
  if (!end.runtime_error || !IsFileError(end.code) || step.path.empty() || !step.told.empty()) return;
  DosError error = step.cause != dos::kOk ? step.cause : static_cast<DosError>(end.code);
  step.told = step.verb + " " + DiagnosticFileName(state.os.fs, step.path) + ": " + FailureReason(state.os.fs, error);
}

void TellFailedFileStep(RunState& state) {
  FileStep& step = state.file_step;
  if (step.told.empty()) return;
  state.os.console.Diagnostic(Severity::kError, step.told);
  step.told.clear();
  step.path.clear();  // told: a later end (a break in an exit procedure) tells it no more
}

}  // namespace fc
