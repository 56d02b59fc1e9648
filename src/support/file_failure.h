// What the person who runs the program learns about a file the run failed
// on: which file (its DOS path and the host path behind it), what the run
// was doing to it and why that failed, as a diagnostic line (on the host
// standard error; the DOS console keeps its own texts).
#pragma once

#include <string_view>

#include "platform/dos_terms.h"
#include "platform/file_system.h"
#include "platform/run_end.h"

namespace fc {

struct RunState;

// Notes the file operation that the run goes on to do, so that a run-time
// error that follows can be told with it. `cause`: the error behind the
// step when the run-time error's number will not tell it.
void NoteFileStep(RunState& state, std::string_view verb, const Text& path, DosError cause = dos::kOk);

// "D:\ZFAX\ZFAXIN.LOG (/srv/fido/d/ZFAX/ZFAXIN.LOG)"; the DOS path alone
// where the platform knows no host path.
Text DiagnosticFileName(FileSystem& fs, const Text& path);

// Why the file system's last operation failed: the DOS error's words
// ("access denied"), with the host's own behind them where it has any:
// "access denied (permission denied)".
Text FailureReason(FileSystem& fs, DosError error);

// After a run-time error that a file operation raised: the diagnostic line
// of the noted step, e.g. "creating D:\ZFAX\TEMP\ZF.TMP
// (/srv/fido/d/ZFAX/TEMP/ZF.TMP): path not found (no such file or
// directory)", kept in the step to be told; nothing for other ends. Taken
// as the run ends, before the exit procedures work on files: the host
// keeps the reason of its last operation only.
void TakeFailedFileStep(RunState& state, const RunEnd& end);

// Tells the line TakeFailedFileStep kept, once, on standard error.
void TellFailedFileStep(RunState& state);

}  // namespace fc
