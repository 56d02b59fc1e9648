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
[[noreturn]] void FailCreate(RunState& state, DosError error) {
  if (SwitchPresent(state, "-DEBUG")) CheckIo(error);
  RaiseRuntimeError(dos::kFileNotOpen);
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

void WriteNetmail(RunState& state, NetmailRequest& request) {
  CheckIo(state.os.fs.Open(request.ReportFileName, dos::kModeReadDenyNone, &request.ReportFile));
  int16_t highest = HighestMessageNumber(state, request.NetmailFolder);
  request.MessageNumber = static_cast<int16_t>(static_cast<uint16_t>(highest) + 1u);
  if (DosError e = CreateMessageFile(state, request)) FailCreate(state, e);
  {
    // However the run ends before the message is complete, the writer's
    // exit procedure discards its work file.
    MessageInProgress in_progress(state, request);
    if (SwitchPresent(state, "-DEBUG")) ShowDebugLines(state, request);
    WriteStoredMessage(state, request, FillMessageHeader(state, request));
  }
  FileHandle report = request.ReportFile;
  request.ReportFile = kNoHandle;
  CheckedClose(state.os.fs, report);
}

}  // namespace

void PrepareNetmailRequest(RunState& state, const MailerSetup& setup, NetmailRequest& request) {
  if (SwitchPresent(state, "-A")) {
    request.OrigAddress = ParseFidoAddress(state, SwitchValue(state, "-A"));
    request.DestAddress = request.OrigAddress;
    request.ToName = "Sysop";
  } else {
    request.OrigAddress = setup.MainAddress;
    request.DestAddress = setup.MainAddress;
    request.ToName = Cut(setup.SysopName, 35);
  }
  request.FromName = "FaxCrier";
  request.NetmailFolder = SwitchPresent(state, "-N") ? SwitchValue(state, "-N") : setup.NetmailPath;
  if (request.NetmailFolder.size() < 2) request.NetmailFolder = setup.NetmailPath;
  request.Subject = state.FaxFilePath;
  request.Attributes = kNetmailAttributes;
}

void ComposeNetmail(RunState& state, const Text& report_file_name) {
  NetmailRequest request;
  request.ReportFileName = Cut(report_file_name, 79);
  MailerSetup setup = SelectMailer(state);
  PrepareNetmailRequest(state, setup, request);
  if (!SwitchPresent(state, "-N")) return;
  WriteNetmail(state, request);
}

}  // namespace fc
