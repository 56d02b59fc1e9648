#include "support/file_failure.h"

#include "driver/numbers.h"
#include "driver/run_state.h"

namespace fc {
namespace {

// Run-time errors from 200 on (arithmetic, heap, stack) have nothing to do
// with a file.
bool IsFileError(int number) { return number > 0 && number < 200; }

// English words for a DOS error code or a run-time file error number;
// nullptr for a code without words of its own. Plain characters, so that
// only the words told become a string.
const char* KnownWords(DosError error) {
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
    default: return nullptr;
  }
}

Text DosErrorWords(DosError error) {
  const char* known = KnownWords(error);
  return known ? Text(known) : "DOS error " + NumberText(error);
}

// What the run was doing, as the line says it before the file's name.
const char* VerbOf(FileOp op) {
  switch (op) {
    case FileOp::kOpen: return "opening";
    case FileOp::kCreate: return "creating";
    case FileOp::kRead: return "reading";
    case FileOp::kWrite: return "writing";
    case FileOp::kSeek: return "seeking in";
    case FileOp::kSize: return "reading the size of";
    case FileOp::kClose: return "closing";
    case FileOp::kDelete: return "deleting";
    case FileOp::kRename: return "renaming";
    case FileOp::kSearch: return "looking for";
    case FileOp::kNone: break;
  }
  return "using";
}

}  // namespace

Text DiagnosticFileName(FileSystem& fs, const Text& path) {
  std::string host = fs.HostPathFor(path);
  return host.empty() ? path : path + " (" + host + ")";
}

namespace {

// DOS's words first, as the DOS program says them, so that both programs
// give one reason; the host adds its own behind them, where it has any
// to add. The run time's own errors (100 and up: a short read, a full
// disk) say all there is.
Text ReasonAs(DosError error, const FileStatus& failure) {
  Text words = DosErrorWords(error);
  std::string_view detail = error < dos::kReadPastEnd ? failure.host_detail() : std::string_view();
  if (detail.empty() || detail == words) return words;
  words += " (";
  words += detail;
  words += ')';
  return words;
}

}  // namespace

Text FailureReason(const FileStatus& failure) { return ReasonAs(failure.code(), failure); }

// The host path is asked for as the run ends, not at every failure: most
// failures are answers the program expects (a taken name, the end of a
// directory), and looking up a name costs the host a walk through its
// directories.
void TakeFileFailureLine(RunState& state, const RunEnd& end) {
  FileFailureLine& kept = state.file_failure;
  const FileStatus* failure = end.file_failure;
  if (!end.runtime_error || !IsFileError(end.code) || failure == nullptr || failure->path().empty() || kept.taken)
    return;
  kept.taken = true;
  kept.line = VerbOf(failure->op());
  kept.line += ' ';
  kept.line += DiagnosticFileName(state.os.fs, Text(failure->path()));
  kept.line += ": ";
  // A sharing refusal that ends the run ends it as 5, and is told so.
  bool shown_as_denied = failure->code() == dos::kSharingViolation && end.code == dos::kAccessDenied;
  kept.line += ReasonAs(shown_as_denied ? dos::kAccessDenied : failure->code(), *failure);
}

void TellFileFailureLine(RunState& state) {
  FileFailureLine& kept = state.file_failure;
  if (kept.line.empty()) return;
  state.os.console.Diagnostic(Severity::kError, kept.line);
  kept.line.clear();  // told: a later end (a break in an exit procedure) tells it no more
}

}  // namespace fc
