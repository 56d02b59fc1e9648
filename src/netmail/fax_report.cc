#include "netmail/fax_report.h"

#include "driver/numbers.h"
#include "driver/run_state.h"
#include "driver/switches.h"
#include "driver/text.h"
#include "faxdata/code_tables.h"
#include "netmail/compose_netmail.h"
#include "support/checked_io.h"

namespace fc {
namespace {

// The remote ID comes from the calling fax station. A CR or LF in it
// would start a new line, and the report (and the netmail text copied
// from it line by line) must stay twelve lines: they show as blanks.
Text RemoteIdText(const std::string& faxcid_field) {
  Text id = TrimLeftBlanks(TrimRightNuls(faxcid_field));
  for (char& c : id)
    if (c == '\r' || c == '\n') c = ' ';
  return id;
}

Text ReceivedText(const FaxLogRecord& r) {
  return TwoDigits(r.day) + "." + TwoDigits(r.month) + "." + NumberText(r.year) + ", " + TwoDigits(r.hour) +
         ":" + TwoDigits(r.minute);
}

}  // namespace

Text ReportFileName(RunState& state) {
  return Cut(WithTrailingBackslash(TrimRightNuls(state.config.FaxDirectory)) + "TEMP\\ZF" +
                 state.os.sys.GetEnv("TASK") + ".TMP",
             79);
}

Text ReportText(const FaxLogRecord& r, int32_t fax_file_size) {
  // Every label is 31 characters: the words right-aligned, ": ".
  const Text lines[] = {
      "",
      "                    Remote ID: " + RemoteIdText(r.logbuf_faxcid),
      "            Recived Date/Time: " + ReceivedText(r),
      "              Number of Pages: " + NumberText(r.ConnPageCnt),
      "                 Faxfile size: " + NumberText(fax_file_size) + " Bytes",
      "                  Page Format: " + PageFormatText(r.ConnPage),
      "                Coding scheme: " + CodingSchemeText(r.ConnCode),
      "                 Connect Time: " + TwoDigits(r.conn_minutes) + ":" + TwoDigits(r.conn_seconds),
      "                Connect Speed: " + SpeedText(r.ConnSpeed) + " BPS",
      "                       Status: " + StatusText(r.ErrLvl),
      "",
      "--- Fax Cover Message",
  };
  Text text;
  for (const Text& line : lines) text += line + "\r\n";
  return text;
}

void WriteFaxReport(RunState& state) {
  FileSystem& fs = state.os.fs;
  Text name = ReportFileName(state);
  FileHandle report = kNoHandle;
  CheckIo(fs.Create(name, dos::kModeCreate, &report));
  WriteAll(fs, report, ReportText(state.record, state.FaxFileSize));
  CheckedClose(fs, report);
  ComposeNetmail(state, name);
  if (SwitchPresent(state, "-N")) {
    CheckIo(fs.Delete(name));
  } else {
    state.os.console.WriteLine("\xFE Creating TextFile: " + name);
  }
}

}  // namespace fc
