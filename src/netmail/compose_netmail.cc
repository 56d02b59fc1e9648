#include "netmail/compose_netmail.h"

#include "driver/run_state.h"
#include "driver/switches.h"
#include "driver/text.h"
#include "mailer/select_mailer.h"
#include "netmail/fido_address.h"
#include "netmail/message_header.h"
#include "netmail/message_numbering.h"
#include "netmail/message_placement.h"
#include "netmail/message_texts.h"
#include "netmail/stored_message.h"
#include "platform/run_end.h"
#include "support/checked_io.h"

namespace fc {
namespace {

constexpr uint16_t kNetmailAttributes = kAttrPrivate | kAttrFileAttached | kAttrKillSent | kAttrLocal;

void ShowDebugLines(RunState& state, const NetmailRequest& request) {
  Console& con = state.os.console;
  con.WriteLine(Text(65, '-'));
  con.WriteLine("Creating NetMail:   " + UpperText(PathInFolder(request.NetmailFolder, request.MessageFileName)) +
                ", Flags:" + AttributeText(request.Attributes));
  con.WriteLine("Importing Textfile: " + request.ReportFileName);
  con.WriteLine("Sending NetMail   : " + request.FromName + ", " + FormatFidoAddress(request.OrigAddress) +
                ", -> " + request.ToName + ", " + FormatFidoAddress(request.DestAddress));
  con.WriteLine("Subject/FAXfile   : " + request.Subject);
}

// A message that cannot be created ends the run before anything is written:
// under -DEBUG (whose first line would have met the failed create) with the
// create's DOS error, otherwise (at the header write) with "file not open".
// Either way the line on standard error tells the create's failure.
[[noreturn]] void FailCreate(RunState& state, const FileStatus& failure) {
  if (SwitchPresent(state.switches, Switch::kDebug)) CheckIo(failure);
  RaiseFileFailure(dos::kFileNotOpen, failure);
}

// Names the message in progress to the writer's exit procedure for as long
// as the request lives. The platform finishes a run where its end is
// raised, so the exit procedure sees the request while it exists.
class MessageInProgress {
 public:
  MessageInProgress(RunState& state, NetmailRequest& request) : state_(state) {
    state_.message_in_progress = &request;
  }
  ~MessageInProgress() { state_.message_in_progress = nullptr; }
  MessageInProgress(const MessageInProgress&) = delete;
  MessageInProgress& operator=(const MessageInProgress&) = delete;

 private:
  RunState& state_;
};

// The report is read through the handle its writer holds, not opened
// again by name: the name may be another run's of the task by now.
void WriteNetmail(RunState& state, NetmailRequest& request) {
  CheckedSeek(state.os.fs, request.ReportFile, 0);
  // One more than the highest; above 32767 the lowest free number.
  // One pass over the folder gives what the numbers take, and a look at
  // the few messages that decide where the highest lies.
  FolderNumbers listed;
  request.MessageNumber = FirstNumberToTry(state, request.NetmailFolder, &listed);
  FileStatus created = CreateMessageFile(state, request, listed);
  if (created == dos::kFileExists) EndForFullFolder(state.os.console, request);
  if (created != dos::kOk) FailCreate(state, created);
  {
    // However the run ends before the message is complete (a failed write,
    // a Ctrl-Break), the writer's exit procedure discards its work file.
    MessageInProgress in_progress(state, request);
    WriteStoredMessage(state, request, FillMessageHeader(request, state.os.sys.Now()));
  }
  // Shown once the message has its name: the number it got, which may be
  // past the one it was begun under when another program took that name.
  if (SwitchPresent(state.switches, Switch::kDebug)) ShowDebugLines(state, request);
}

}  // namespace

bool NetmailFolderGiven(RunState& state) { return SwitchValue(state.switches, Switch::kNetmail).size() >= 2; }

Text NetmailFolderOf(RunState& state, const MailerSetup& setup) {
  return NetmailFolderGiven(state) ? SwitchValue(state.switches, Switch::kNetmail) : setup.NetmailPath;
}

void PrepareNetmailRequest(RunState& state, const MailerSetup& setup, NetmailRequest& request) {
  if (SwitchPresent(state.switches, Switch::kAka)) {
    ParsedAddress aka = ParseFidoAddress(SwitchValue(state.switches, Switch::kAka));
    for (const Text& complaint : aka.complaints) state.os.console.WriteLine(complaint);
    request.OrigAddress = aka.address;
    request.DestAddress = request.OrigAddress;
    request.ToName = "Sysop";
  } else {
    request.OrigAddress = setup.MainAddress;
    request.DestAddress = setup.MainAddress;
    request.ToName = Cut(setup.SysopName, msg::kUserNameChars);
  }
  request.FromName = "FaxCrier";
  request.NetmailFolder = NetmailFolderOf(state, setup);
  request.Subject = state.fax.FaxFilePath;
  request.Attributes = kNetmailAttributes;
}

void ComposeNetmail(RunState& state, const Text& report_file_name, FileHandle report_file) {
  NetmailRequest request;
  request.ReportFileName = Cut(report_file_name, kReportFileNameMax);
  request.ReportFile = report_file;
  MailerSetup setup = SelectMailer(state);
  PrepareNetmailRequest(state, setup, request);
  if (!SwitchPresent(state.switches, Switch::kNetmail)) return;
  WriteNetmail(state, request);
}

}  // namespace fc
