#include "mailer/select_mailer.h"

#include "driver/numbers.h"
#include "driver/run_state.h"
#include "driver/switches.h"
#include "mailer/inbound_history.h"
#include "mailer/last_caller.h"
#include "mailer/mailer_missing.h"
#include "mailer/mailer_kind.h"
#include "mailer/read_mailer_setup.h"

namespace fc {
namespace {

// FrontDoor's line carries the task; InterMail's task (or an empty line)
// always follows on a line of its own.
void ShowMailerLine(RunState& state, MailerKind kind) {
  Console& con = state.os.console;
  Text task = state.TaskPresent ? " Task " + NumberText(state.TaskNumber) : Text();
  if (kind == MailerKind::kFrontDoor) {
    con.WriteLine(Text(TextsOf(kind).running) + task);
  } else {
    con.WriteLine(TextsOf(kind).running);
    con.WriteLine(task);
  }
}

}  // namespace

// -IM passes FrontDoor over even when FD is set; then IM alone decides.
MailerKind ChooseMailer(System& sys, const Switches& switches) {
  if (!sys.GetEnv("FD").empty() && !SwitchPresent(switches, Switch::kInterMail)) return MailerKind::kFrontDoor;
  if (!sys.GetEnv("IM").empty()) return MailerKind::kInterMail;
  return MailerKind::kNone;
}

bool InboundHistoryAsked(const Switches& switches) { return SwitchPresent(switches, Switch::kHistory); }

const MailerSetup& MailerSetupOnce(RunState& state, MailerKind kind) {
  if (!state.mailer_setup) state.mailer_setup = ReadMailerSetup(state, kind);
  return *state.mailer_setup;
}

MailerSetup SelectMailer(RunState& state) {
  MailerKind kind = ChooseMailer(state.os.sys, state.switches);
  if (kind == MailerKind::kNone) {
    GoOnWithoutMailer(state);
    return MailerSetup{};
  }
  MailerSetup setup = MailerSetupOnce(state, kind);
  ShowMailerLine(state, kind);
  if (InboundHistoryAsked(state.switches)) AddInboundHistoryEntry(state, setup.HistoryPath);
  if (SwitchPresent(state.switches, Switch::kLastCaller))
    UpdateLastCallerEntry(state, setup.HistoryPath, TextsOf(kind).tag);
  return setup;
}

}  // namespace fc
