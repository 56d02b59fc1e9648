// A netmail folder, a fax report and a run of the netmail composition
// against the in-memory platform at 7 March 1994, 09:05:30.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "driver/run_state.h"
#include "netmail/compose_netmail.h"
#include "netmail/stored_message.h"
#include "platform/memory_platform.h"
#include "platform/run_end.h"
#include "testing/run_as_program.h"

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

class NetmailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mem.fs.AddFile(kReport, ReportBytes(TwelveReportLines()));
    for (const char* name : {"1.MSG", "2.MSG", "17.MSG"}) mem.fs.AddFile(Msg(name), std::string("old ") + name);
  }

  static std::string Msg(const std::string& name) { return std::string(kFolder) + "\\" + name; }

  // Runs the composition with the command tail as a run (the netmail
  // writer's exit procedure registered); the end of the run, if any.
  std::optional<RunEnd> Compose(const std::string& tail) {
    mem.sys.command_tail = tail;
    RunState state(mem.platform());
    state.FaxFilePath = kFaxFile;
    state.TaskNumber = task;
    state.TaskPresent = task != 0;
    RegisterMessageWriterExit(state);
    return testing::RunAsProgram(state, [&] { ComposeNetmail(state, kReport, OpenReport()); }, testing::Finisher::kExitProceduresOnly);
  }

  // The report open for reading, as its writer gives it; kNoHandle when it
  // is missing.
  FileHandle OpenReport() {
    FileHandle report = kNoHandle;
    mem.fs.Open(kReport, dos::kModeReadDenyNone, &report);
    return report;
  }

  std::vector<std::string> FolderNames() { return mem.fs.List(kFolder); }

  MemoryPlatform mem;
  uint8_t task = 0;
};

}  // namespace fc::testing_netmail
