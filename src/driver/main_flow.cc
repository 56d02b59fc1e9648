#include "driver/main_flow.h"

#include <utility>

#include "driver/fax_files.h"
#include "driver/file_helpers.h"
#include "driver/run_state.h"
#include "driver/switches.h"
#include "driver/task.h"
#include "driver/text.h"
#include "driver/usage_text.h"
#include "faxdata/fax_config.h"
#include "faxdata/fax_log.h"
#include "faxdata/received_fax.h"
#include "mailer/announced_once.h"
#include "netmail/announced_in_folder.h"
#include "netmail/fax_report.h"
#include "netmail/stored_message.h"
#include "platform/exit_codes.h"
#include "support/checked_io.h"
#include "support/environment.h"
#include "support/program_end.h"

namespace fc {
namespace {

constexpr uint8_t kWhite = 15;

void StartUp(RunState& state) {
  DetectMultitasker(state);
  RaiseHandleLimit(state);
  RegisterMessageWriterExit(state);
}

void ShowBanner(RunState& state) {
  Console& con = state.os.console;
  con.ClearScreen();
  con.SetColor(kWhite);
  con.WriteLine("\xFE\xFE\xFE FaxCrier 0.55P\xE1");
  con.Write("\xFE\xFE\xFE ");
  ShowEnvironmentLine(state);
  con.WriteLine("");
}

[[noreturn]] void ShowUsage(RunState& state) {
  WriteUsageText(state.os.console);
  EndRun(exit_code::kStopped);
}

void OpenFaxLog(RunState& state) {
  state.LogDirectory = Cut(WithTrailingBackslash(TrimRightNuls(state.config.FaxDirectory)), kLogDirectoryMax);
  state.LogPath = state.LogDirectory + "ZFAXIN.LOG";
  if (!FileExists(state, state.LogPath)) {
    state.os.console.WriteLine("\xFE " + state.LogPath + " not found");
    EndRun(exit_code::kStopped);
  }
  state.log_file = OpenWithLockRetry(state, state.LogPath);
}

// The fax file must be a plain file (archive mask: no hidden or system
// file, no directory); its size comes from the search, it is not opened.
// The search takes the whole path: a part of it would name another file.
void FindFaxFile(RunState& state) {
  DirEntry entry;
  FileStatus found = state.os.fs.Search(state.fax.FaxFilePath, dos::kAttrArchive)->Next(&entry);
  EndIfSearchFailed(found);
  if (found != dos::kOk) {
    state.os.console.WriteLine("\xFE What's going on ? - The FaxFile was not Found");
    EndRun(exit_code::kFaxFileMissing);
  }
  state.fax = DecodeReceivedFax(state.record, state.fax.FaxFilePath, entry.size);
}

// The exit code of a run that went through: 1 when a mailer's history file
// was refused in a way no wait could cure and its entry was left out.
int MainSequence(RunState& state) {
  ShowBanner(state);
  if (SwitchPresent(state.switches, Switch::kHelp) || state.params.empty()) ShowUsage(state);
  ReadTaskNumber(state);
  ReadFaxConfig(state);
  OpenFaxLog(state);
  ReadNewestLogRecord(state);
  FindFaxFile(state);
  EndIfAnnouncedBefore(state);
  EndIfNetmailTellsOfFax(state);
  WriteFaxReport(state);
  state.os.console.WriteLine("");
  CheckedClose(state.os.fs, std::exchange(state.log_file, kNoHandle));
  return state.MailerFileRefused ? exit_code::kStopped : exit_code::kAnnounced;
}

void WholeRun(void* context) {
  RunState& state = *static_cast<RunState*>(context);
  StartUp(state);
  // A history file refused for good cost its entry: the batch hears of it.
  if (int code = MainSequence(state)) EndRun(code);
}

}  // namespace

int RunFaxCrier(RunState& state, const OwnRequests* own) {
  RunOptions options = state.os.sys.Options();
  if (own != nullptr && options.request != RunOptions::Request::kRun) return own->answer(state, options.request);
  SetRunFinisher(FinishRunOf, &state);
  int status = RunProgram(WholeRun, &state);
  if (own != nullptr && options.dry_run != nullptr) return own->summarise(state, *options.dry_run, status);
  return status;
}

}  // namespace fc
