// Waiting for a file that another program holds: the one place that
// decides what is waited on (a sharing refusal, DOS error 32, and nothing
// else: no other refusal is cured by waiting) and how a wait ends. Each of
// the program's waits is a policy of this one routine.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>

#include "platform/dos_terms.h"
#include "platform/file_status.h"

namespace fc {

class Console;
struct RunState;

// A refusal is tried again after this step, which counts the time the
// attempt itself took (an open may wait a moment at the host's gate).
inline constexpr uint16_t kWaitStepMs = 500;
// The refusals that end a bounded wait: 31 steps, 15.5 s.
inline constexpr int32_t kWaitRefusals = 31;

struct WaitPolicy {
  // The count this wait's refusals add to: a budget the run keeps across
  // waits, or nullptr for a count of the wait's own, from 0.
  int32_t* budget = nullptr;
  // Whether the wait ends after kWaitRefusals refusals at a terminal too;
  // without a terminal every wait does, since no key can end it.
  bool bounded_at_terminal = true;
  // Whether Esc at the terminal gives the wait up.
  bool esc_gives_up = false;
  // What follows when the wait ends without the file, for the diagnostic.
  std::string_view then;
};

// ZFAX.CFG and ZFAXIN.LOG: one budget for both (RunState::LockRetryCount).
WaitPolicy FaxSoftwareFileWait(int32_t& lock_retry_count);
// The report file of the task: a budget of its own (ReportRetryCount).
WaitPolicy ReportFileWait(int32_t& report_retry_count);
// The mailer's setup file: no key ends it at a terminal.
WaitPolicy SetupFileWait();
// The mailer's history and last-caller files: Esc gives the entry up.
WaitPolicy MailerFileWait();

// An open or create of the file that a wait tries again: any callable that
// gives a FileStatus (or a bare DosError), referred to, not copied, for as
// long as the wait lasts. Two pointers, where a std::function would cost
// the DOS program a manager and an invoker for every caller.
class FileAttempt {
 public:
  template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FileAttempt>)
  FileAttempt(F&& attempt)  // NOLINT: any callable is an attempt
      : callable_(const_cast<void*>(static_cast<const void*>(std::addressof(attempt)))),
        call_([](void* callable) -> FileStatus { return (*static_cast<std::remove_reference_t<F>*>(callable))(); }) {}
  FileStatus operator()() const { return call_(callable_); }

 private:
  void* callable_;
  FileStatus (*call_)(void* callable);
};

// Calls `attempt` (an open or create of `path`) until it gives anything
// but a sharing refusal, and returns that; returns the last refusal
// (dos::kSharingViolation) when the policy ends the wait (its bound, Esc). The first refusal writes
// a diagnostic line that names the file and what ends the wait. Ctrl-Break
// ends the run in every step.
FileStatus WaitWhileHeld(RunState& state, const Text& path, const WaitPolicy& policy, FileAttempt attempt);

// A file that stayed held through its whole budget ends the run with the
// program's own line for it and exit code 162.
[[noreturn]] void EndStillHeld(Console& console);

}  // namespace fc
