#include "driver/file_wait.h"

#include "driver/numbers.h"
#include "driver/run_state.h"
#include "platform/console.h"
#include "platform/exit_codes.h"
#include "platform/run_end.h"
#include "support/file_failure.h"

namespace fc {
namespace {

constexpr uint8_t kEsc = 27;

bool Bounded(RunState& state, const WaitPolicy& policy) {
  return policy.bounded_at_terminal || !state.os.console.HasKeyboard();
}

// "15.5 s" for 31 steps.
Text StepsText(int32_t steps) {
  int32_t tenths = steps * kWaitStepMs / 100;
  return NumberText(tenths / 10) + "." + NumberText(tenths % 10) + " s";
}

void AnnounceWait(RunState& state, const Text& path, const WaitPolicy& policy, int32_t used) {
  Text how;
  if (Bounded(state, policy)) {
    int32_t left = kWaitRefusals - used;
    how = "at most " + NumberText(left) + " more times (" + StepsText(left) + "), then " + Text(policy.then);
  } else if (policy.esc_gives_up) {
    how = "until it is free or Esc is pressed; Esc: " + Text(policy.then);
  } else {
    how = "until it is free; no key ends this wait, Ctrl-Break does";
  }
  state.os.console.Diagnostic(Severity::kWarning, DiagnosticFileName(state.os.fs, path) +
                                                      " is held by another program: tried again every " +
                                                      NumberText(kWaitStepMs) + " ms, " + how);
}

// Takes a waiting key, if any: true for Esc. An extended key (0 first)
// counts by its second code.
bool EscPressed(Console& con) {
  if (!con.KeyWaiting()) return false;
  uint8_t code = con.ReadKey();
  if (code == 0) code = con.KeyWaiting() ? con.ReadKey() : 0;
  return code == kEsc;
}

// The rest of the step after an attempt that took `took` ms, on the
// platform's clock (the monotonic clock on the host, the BIOS tick count
// on DOS), so 500 ms are 500 ms on any CPU.
void WaitRestOfStep(RunState& state, uint32_t took) {
  if (took < kWaitStepMs) state.os.sys.SleepMs(kWaitStepMs - took);
  state.os.console.CheckBreak();
}

}  // namespace

WaitPolicy FaxSoftwareFileWait(int32_t& lock_retry_count) {
  return WaitPolicy{&lock_retry_count, true, false, "the run ends with exit code 162"};
}

WaitPolicy ReportFileWait(int32_t& report_retry_count) {
  return WaitPolicy{&report_retry_count, true, false, "the run ends with exit code 162"};
}

WaitPolicy SetupFileWait() { return WaitPolicy{nullptr, false, false, "the run ends as without a setup file"}; }

WaitPolicy MailerFileWait() { return WaitPolicy{nullptr, false, true, "the entry is left out"}; }

FileStatus WaitWhileHeld(RunState& state, const Text& path, const WaitPolicy& policy, FileAttempt attempt) {
  int32_t own = 0;
  int32_t& refusals = policy.budget ? *policy.budget : own;
  System& sys = state.os.sys;
  for (bool first = true;; first = false) {
    uint32_t start = sys.ElapsedMs();
    FileStatus e = attempt();
    if (e != dos::kSharingViolation) return e;
    if (first) AnnounceWait(state, path, policy, refusals);
    ++refusals;
    WaitRestOfStep(state, sys.ElapsedMs() - start);
    if (Bounded(state, policy) && refusals >= kWaitRefusals) return e;
    if (policy.esc_gives_up && EscPressed(state.os.console)) return e;
  }
}

void EndStillHeld(Console& console) {
  console.WriteLine("\xFE File is looked ! - Please try again later");
  EndRun(exit_code::kStillLocked);
}

}  // namespace fc
