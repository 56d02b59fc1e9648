// What the person who runs the program learns about a file the run failed
// on: which file (its DOS path and the host path behind it), what the run
// was doing to it and why that failed, as a diagnostic line (on the host
// standard error; the DOS console keeps its own texts).
#pragma once

#include "platform/dos_terms.h"
#include "platform/file_system.h"
#include "platform/run_end.h"

namespace fc {

struct RunState;

// "D:\ZFAX\ZFAXIN.LOG (/srv/fido/d/ZFAX/ZFAXIN.LOG)"; the DOS path alone
// where the platform knows no host path.
Text DiagnosticFileName(FileSystem& fs, const Text& path);

// Why an operation failed: the DOS error's words ("access denied"), with
// the host's own behind them where it has any: "access denied
// (permission denied)".
Text FailureReason(const FileStatus& failure);

// After a run-time error that a file operation's failure raised
// (RunEnd::file_failure): its diagnostic line, e.g. "creating
// D:\ZFAX\TEMP\ZF.TMP (/srv/fido/d/ZFAX/TEMP/ZF.TMP): path not found (no
// such file or directory)", kept to be told; nothing for other ends. Taken
// once, as the run ends.
void TakeFileFailureLine(RunState& state, const RunEnd& end);

// Tells the line TakeFileFailureLine kept, once, on standard error.
void TellFileFailureLine(RunState& state);

}  // namespace fc
