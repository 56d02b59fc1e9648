// A netmail folder, a fax report and a run of the netmail composition
// on the shared fixture (the in-memory platform at 7 March 1994, 09:05:30).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/run_state.h"
#include "netmail/compose_netmail.h"
#include "netmail/stored_message.h"
#include "testing/program_fixture.h"

namespace fc::testing_netmail {

inline const char kFolder[] = "C:\\FD\\NETMAIL";
inline const char kReport[] = "D:\\ZFAX\\TEMP\\ZF.TMP";
inline const char kFaxFile[] = "D:\\Zfax\\Infax\\Fax00012.Fax";

inline std::vector<std::string> TwelveReportLines() {
  return {
      "",
      "                    Remote ID: +49 40 1234567",
      "            Recived Date/Time: 07.03.1994, 09:05",
      "              Number of Pages: 2",
      "                 Faxfile size: 34567 Bytes",
      "                  Page Format: A4 (1728 Pixel)",
      "                Coding scheme: 2D-MR",
      "                 Connect Time: 01:23",
      "                Connect Speed: 9600 BPS",
      "                       Status: 00h - Fax received",
      "",
      "--- Fax Cover Message",
  };
}

// Lines ended by CR LF, as the report writer writes them.
inline std::string ReportBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The folder and the report on the shared fixture; Compose() runs the
// composition once, so a table makes one NetmailRun per case.
class NetmailRun : public testing::ProgramFixture {
 public:
  NetmailRun() {
    mem.fs.AddFile(kReport, ReportBytes(TwelveReportLines()));
    for (const char* name : {"1.MSG", "2.MSG", "17.MSG"}) mem.fs.AddFile(Msg(name), std::string("old ") + name);
  }

  static std::string Msg(const std::string& name) { return std::string(kFolder) + "\\" + name; }

  // Runs the composition with the command tail as a run (the netmail
  // writer's exit procedure registered) and tells how it ended.
  testing::RunOutcome Compose(const std::string& tail) {
    EXPECT_FALSE(composed_) << "one composition per fixture";
    composed_ = true;
    mem.sys.command_tail = tail;
    state().fax.FaxFilePath = kFaxFile;
    RegisterMessageWriterExit(state());
    return Run([&](RunState& s) { ComposeNetmail(s, kReport, OpenReport()); });
  }

  // The report open for reading, as its writer gives it; kNoHandle when it
  // is missing.
  FileHandle OpenReport() {
    FileHandle report = kNoHandle;
    mem.fs.Open(kReport, dos::kModeReadDenyNone, &report);
    return report;
  }

  std::vector<std::string> FolderNames() { return mem.fs.List(kFolder); }

 private:
  bool composed_ = false;
};

// The fixture for TEST_F (gtest's own Run is hidden behind the piece's).
class NetmailTest : public ::testing::Test, public NetmailRun {
 protected:
  using NetmailRun::Run;
};

}  // namespace fc::testing_netmail
