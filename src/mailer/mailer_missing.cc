#include "mailer/mailer_missing.h"

#include "driver/run_state.h"
#include "driver/switches.h"
#include "mailer/select_mailer.h"
#include "platform/exit_codes.h"
#include "platform/run_end.h"

namespace fc {
namespace {

// Which of the mailer's entries the command line asks for: "-H", "-L",
// "-H and -L", or empty.
Text EntriesAsked(RunState& state) {
  bool history = InboundHistoryAsked(state.switches);
  bool last_caller = SwitchPresent(state.switches, Switch::kLastCaller);
  if (history && last_caller) return "-H and -L";
  return history ? "-H" : last_caller ? "-L" : "";
}

// Why no mailer was found, in the words of its variables.
Text WhyNoMailer(RunState& state) {
  if (SwitchPresent(state.switches, Switch::kInterMail) && !state.os.sys.GetEnv("FD").empty())
    return "-IM passes FrontDoor over and IM is not set";
  return "neither FD nor IM is set (a full DOS environment loses them)";
}

}  // namespace

void GoOnWithoutMailer(RunState& state) {
  Text asked = EntriesAsked(state);
  if (!asked.empty() && !SwitchPresent(state.switches, Switch::kAka)) {
    Text verb = asked.size() > 2 ? " ask" : " asks";
    state.os.console.Diagnostic(Severity::kError, "no mailer found: " + WhyNoMailer(state) + ", but " + asked + verb +
                                                      " for the mailer's files; no entry and no netmail are "
                                                      "written, and the run ends with exit code 1");
    EndRun(exit_code::kStopped);
  }
  Text left_out = asked.empty() ? Text() : "the entries of " + asked + " are left out";
  Text unaddressed = SwitchPresent(state.switches, Switch::kNetmail) && !SwitchPresent(state.switches, Switch::kAka)
                         ? "the netmail goes to 0:0/0 (-A<aka> gives its address)"
                         : Text();
  if (left_out.empty() && unaddressed.empty()) return;
  Text line = "no mailer found: " + WhyNoMailer(state) + "; " + left_out;
  if (!left_out.empty() && !unaddressed.empty()) line += ", ";
  line += unaddressed;
  state.os.console.Diagnostic(Severity::kWarning, line);
}

}  // namespace fc
