#include "netmail/fax_report.h"

#include "driver/file_wait.h"
#include "driver/numbers.h"
#include "driver/run_state.h"
#include "driver/switches.h"
#include "driver/text.h"
#include "faxdata/code_tables.h"
#include "mailer/held_entries.h"
#include "netmail/compose_netmail.h"
#include "netmail/message_header.h"
#include "netmail/netmail_request.h"
#include "platform/exit_codes.h"
#include "platform/run_end.h"
#include "support/checked_io.h"

namespace fc {
namespace {

// The report is held from its creation until the run is done with it: this
// run writes and reads it, a second run of the same task (which would
// empty and rewrite it) is kept away and waits for it.
constexpr uint8_t kReportHoldMode = dos::kAccessReadWrite | dos::kShareDenyWrite;

// The name before it is cut to its 79 characters.
Text WholeReportName(std::string_view fax_directory, std::string_view task) {
  return WithTrailingBackslash(TrimRightNuls(fax_directory)) + "TEMP\\ZF" + Text(task) + ".TMP";
}

// Before anything is written: a name that the cut at 79 characters would
// shorten ends the run. (A TASK text that is no plain name part was
// refused at start-up.)
void RefuseReportNameThatIsNotPlain(RunState& state) {
  Text whole = WholeReportName(state.config.FaxDirectory, state.TaskText);
  if (whole.size() > kReportFileNameMax) {
    state.os.console.WriteLine("\xFE Report name " + whole + " is longer than 79 characters");
    EndRun(exit_code::kStopped);
  }
}

// Before anything is written, under -N: the netmail attaches the fax by its
// path in the subject, which holds 71 characters. A longer path would
// attach no file (or another one), so the run ends instead.
void RefuseFaxPathTheSubjectCannotHold(RunState& state) {
  const Text& path = state.fax.FaxFilePath;
  if (!SwitchPresent(state.switches, Switch::kNetmail) || path.size() <= msg::kSubjectChars) return;
  state.os.console.WriteLine("\xFE FaxFile " + path + " is longer than 71 characters");
  EndRun(exit_code::kStopped);
}

// Another run of the task holds the report: waited for like the fax
// software's files, from a budget of its own.
FileHandle CreateReportFile(RunState& state, const Text& name) {
  FileHandle handle = kNoHandle;
  FileStatus e = WaitWhileHeld(state, name, ReportFileWait(state.ReportRetryCount),
                             [&] { return state.os.fs.Create(name, kReportHoldMode, &handle); });
  if (e == dos::kSharingViolation) EndStillHeld(state.os.console);
  CheckIo(e);
  return handle;
}

// Whether another open holds the file: an open that denies all to others
// is refused as a sharing refusal.
bool HeldByAnotherOpen(RunState& state, const Text& name) {
  FileHandle probe = kNoHandle;
  DosError e = state.os.fs.Open(name, dos::kAccessRead | dos::kShareDenyAll, &probe);
  // The probe read nothing and wrote nothing: its close cannot lose a
  // byte, and the answer is the open's.
  if (e == dos::kOk) state.os.fs.Close(probe);
  return e == dos::kSharingViolation;
}

// Once closed, the name may already be the next run's of this task: it
// holds the file (32; a platform that tells no more says 5, and the file
// is found held) or has been and gone with it (2). Either way the file is
// no longer this run's to delete.
void DeleteReportFile(RunState& state, const Text& name) {
  FileStatus e = state.os.fs.Delete(name);
  if (e == dos::kSharingViolation || e == dos::kFileNotFound) return;
  if (e == dos::kAccessDenied && HeldByAnotherOpen(state, name)) return;
  CheckIo(e);
}

// The remote ID comes from the calling fax station. A CR or LF in it
// would start a new line, and the report (and the netmail text copied
// from it line by line) must stay twelve lines: they show as blanks.
Text RemoteIdText(const Text& remote_id) {
  Text id = TrimLeftBlanks(remote_id);
  for (char& c : id)
    if (c == '\r' || c == '\n') c = ' ';
  return id;
}

}  // namespace

Text ReportFileName(std::string_view fax_directory, std::string_view task) {
  return Cut(WholeReportName(fax_directory, task), kReportFileNameMax);
}

Text ReportText(const ReceivedFax& fax) {
  // Every label is 31 characters: the words right-aligned, ": ".
  const Text lines[] = {
      "",
      "                    Remote ID: " + RemoteIdText(fax.RemoteId),
      "            Recived Date/Time: " + ReceivedAtText(fax),
      "              Number of Pages: " + NumberText(fax.pages),
      "                 Faxfile size: " + LongNumberText(fax.FaxFileSize) + " Bytes",
      "                  Page Format: " + PageFormatText(fax.page_format),
      "                Coding scheme: " + CodingSchemeText(fax.coding),
      "                 Connect Time: " + TwoDigits(fax.connect_minutes) + ":" + TwoDigits(fax.connect_seconds),
      "                Connect Speed: " + SpeedText(fax.speed) + " BPS",
      "                       Status: " + StatusText(fax.status),
      "",
      "--- Fax Cover Message",
  };
  Text text;
  for (const Text& line : lines) text += line + "\r\n";
  return text;
}

void WriteFaxReport(RunState& state) {
  FileSystem& fs = state.os.fs;
  RefuseReportNameThatIsNotPlain(state);
  RefuseFaxPathTheSubjectCannotHold(state);
  Text name = ReportFileName(state.config.FaxDirectory, state.TaskText);
  FileHandle report = CreateReportFile(state, name);
  WriteAll(fs, report, ReportText(state.fax));
  // Still held while the netmail copies it.
  ComposeNetmail(state, name, report);
  CheckedClose(fs, report);
  if (SwitchPresent(state.switches, Switch::kNetmail)) {
    DeleteReportFile(state, name);
  } else {
    // Without a netmail the complete report announces the fax: the
    // mailer's entries go in now (with one they went in as it got its name).
    WriteHeldMailerEntries(state);
    state.os.console.WriteLine("\xFE Creating TextFile: " + name);
  }
}

}  // namespace fc
