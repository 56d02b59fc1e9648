#include "linux_program/program_requests.h"

#include "driver/numbers.h"
#include "driver/run_state.h"
#include "driver/usage_text.h"
#include "linux_program/dry_run_summary.h"
#include "platform/exit_codes.h"
#include "platform/run_end.h"

// The package's version, from the build; the banner's "0.55P\xE1" is the
// DOS program's own name for it.
#ifndef FAXCRIER_VERSION
#define FAXCRIER_VERSION "0.55"
#endif

namespace fc {
namespace {

// The exit code of a word that looks like an option and is none, as for
// a command line the usage text answers.
constexpr int kExitRefusedOption = exit_code::kStopped;

void WriteHelp(void* context) {
  Console& con = static_cast<RunState*>(context)->os.console;
  WriteUsageText(con);
  con.WriteLine("\xFE --dry-run   Does the whole run, writes nothing, shows what it would change");
  con.WriteLine("\xFE --check     As --dry-run without the summary: the exit code tells");
  con.WriteLine("\xFE --version   Shows the version");
  con.WriteLine("");
  con.WriteLine("\xFE Every switch, the environment, the files and the exit codes: man faxcrier");
}

void WriteVersion(void* context) {
  static_cast<RunState*>(context)->os.console.WriteLine("faxcrier " FAXCRIER_VERSION);
}

struct Summary {
  RunState& state;
  const ChangeList& changes;
  int exit_code;
};

void WriteSummary(void* context) {
  Summary& s = *static_cast<Summary*>(context);
  s.state.os.console.Write(DryRunSummary(s.changes.Changes(), s.exit_code));
}

}  // namespace

// Each goes through RunProgram(), so that a Ctrl-Break while it writes ends
// it as it ends a run, with no finisher: the run's exit procedures are done.
// A refused option writes nothing on the DOS console: the run never began.
int AnswerRequest(RunState& state, RunOptions::Request request) {
  if (request == RunOptions::Request::kRefuse) {
    state.os.console.Diagnostic(Severity::kError, state.os.sys.Options().refusal);
    return kExitRefusedOption;
  }
  SetRunFinisher(nullptr, nullptr);
  return RunProgram(request == RunOptions::Request::kHelp ? WriteHelp : WriteVersion, &state);
}

// A check says nothing more when the run would go through; otherwise one
// line, under the run's own, and the run's exit code, which a service's
// helper takes as the sign to keep its flag.
int ShowDryRunSummary(RunState& state, const ChangeList& changes, int exit_code) {
  if (state.os.sys.Options().check) {
    if (exit_code != 0)
      state.os.console.Diagnostic(Severity::kError, "--check: a run would end with exit code " +
                                                        NumberText(exit_code) +
                                                        ", for what the lines above say; nothing was written");
    return exit_code;
  }
  SetRunFinisher(nullptr, nullptr);
  Summary summary{state, changes, exit_code};
  int status = RunProgram(WriteSummary, &summary);
  return status != 0 ? status : exit_code;
}

}  // namespace fc
