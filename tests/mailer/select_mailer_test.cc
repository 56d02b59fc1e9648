#include "mailer/select_mailer.h"

#include "driver/text.h"
#include "mailer/held_entries.h"
#include "mailer/inbound_history.h"
#include "mailer/read_mailer_setup.h"
#include "mailer_files.h"
#include "received_fax.h"
#include "testing/memory_decorator.h"

namespace fc::testing {
namespace {

samples::SetupFields Fields(const std::string& dir) {
  samples::SetupFields f;
  f.history_path = dir + "\\";
  f.netmail_path = dir + "\\NETMAIL";
  f.main_address = FidoAddress{2, 2448, 100, 0};
  f.sysop_name = "Joe Sysop";
  return f;
}

// A FrontDoor system in C:\FD and an InterMail system in C:\IM, each with
// its setup file and history files.
void AddSystems(MemoryFileSystem& fs) {
  fs.AddFile("C:\\FD\\SETUP.FD", samples::BuildSetupFile(Fields("C:\\FD")));
  fs.AddFile("C:\\FD\\INBOUND.HIS", "");
  fs.AddFile("C:\\FD\\LASTCALL.FD", samples::BuildLastCallerFile(1));
  fs.AddFile("C:\\IM\\FD.SYS", samples::BuildSetupFile(Fields("C:\\IM")));
  fs.AddFile("C:\\IM\\INBOUND.HIS", "");
  fs.AddFile("C:\\IM\\INB3.HIS", "");
  fs.AddFile("C:\\IM\\LASTCALL.IM", samples::BuildLastCallerFile(1));
  fs.AddFile("C:\\IM\\LASTC3.IM", samples::BuildLastCallerFile(1));
}

using MailerSelection = MailerTest;

TEST_F(MailerSelection, FrontDoorIsReadAndBothEntriesAreWritten) {
  AddSystems(mem.fs);
  mem.sys.env["FD"] = "C:\\FD";
  mem.sys.env["IM"] = "C:\\IM";  // FD wins without -IM
  Start("D:\\ZFAX -h /l");
  MailerSetup setup = SelectMailer(state());
  WriteHeldMailerEntries(state());  // the fax announced: the entry goes in
  EXPECT_EQ(setup.kind, MailerKind::kFrontDoor);
  EXPECT_EQ(setup.SystemPath, "C:\\FD\\");
  EXPECT_EQ(setup.HistoryPath, "C:\\FD\\");
  EXPECT_EQ(setup.NetmailPath, "C:\\FD\\NETMAIL\\");
  EXPECT_EQ(setup.MainAddress, (FidoAddress{2, 2448, 100, 0}));
  EXPECT_EQ(setup.SysopName, "Joe Sysop");
  EXPECT_EQ(mem.console.output,
            "\xFE Running under FrontDoor\n\xFE Writing INBOUND.HIS\n\xFE Writing LASTCALL.FD\n");
  EXPECT_EQ(Bytes("C:\\FD\\INBOUND.HIS").size(), 102u);
  EXPECT_NE(Bytes("C:\\FD\\LASTCALL.FD"), samples::BuildLastCallerFile(1));
  EXPECT_EQ(Bytes("C:\\IM\\INBOUND.HIS"), "");
}

TEST_F(MailerSelection, TheMailerLineNamesTheTask) {
  struct Case {
    const char* tail;
    int task;  // -1: no task
    const char* output;
  };
  const Case cases[] = {
      {"D:\\ZFAX", -1, "\xFE Running under FrontDoor\n"},
      {"D:\\ZFAX", 2, "\xFE Running under FrontDoor Task 2\n"},
      {"D:\\ZFAX -IM", -1, "\xFE Running under InterMail\n\n"},
      {"D:\\ZFAX -im", 3, "\xFE Running under InterMail\n Task 3\n"},
  };
  for (const Case& c : cases) {
    MailerRun run;
    AddSystems(run.mem.fs);
    run.mem.sys.env["FD"] = "C:\\FD";
    run.mem.sys.env["IM"] = "C:\\IM";
    run.Start(c.tail);
    if (c.task >= 0) run.SetTask(static_cast<uint8_t>(c.task));
    SelectMailer(run.state());
    EXPECT_EQ(run.mem.console.output, c.output) << c.tail << " task " << c.task;
  }
}

TEST_F(MailerSelection, InterMailWritesItsOwnHistoryFilesUnderTheTask) {
  AddSystems(mem.fs);
  mem.sys.env["IM"] = "C:\\IM";
  Start("D:\\ZFAX -H -L");
  SetTask(3);
  MailerSetup setup = SelectMailer(state());
  WriteHeldMailerEntries(state());
  EXPECT_EQ(setup.kind, MailerKind::kInterMail);
  EXPECT_EQ(mem.console.output,
            "\xFE Running under InterMail\n Task 3\n\xFE Writing INB3.HIS\n\xFE Writing LASTC3.IM\n");
  EXPECT_EQ(Bytes("C:\\IM\\INB3.HIS").size(), 102u);
  EXPECT_NE(Bytes("C:\\IM\\LASTC3.IM"), samples::BuildLastCallerFile(1));
  EXPECT_EQ(Bytes("C:\\IM\\LASTCALL.IM"), samples::BuildLastCallerFile(1));
}

// -A names the address a system without a mailer takes: the run goes on
// with an empty setup and no entry, and standard error says what went
// without the mailer.
TEST_F(MailerSelection, WithoutAMailerNothingIsPrintedOrWritten) {
  for (const char* tail : {"D:\\ZFAX -H -L -IM -A2:2448/100", "D:\\ZFAX -H -L -A2:2448/100"}) {
    MailerRun run;
    AddSystems(run.mem.fs);
    if (std::string(tail).find("-IM") != std::string::npos) run.mem.sys.env["FD"] = "C:\\FD";
    run.Start(tail);
    MailerSetup setup = SelectMailer(run.state());
    EXPECT_EQ(setup.kind, MailerKind::kNone) << tail;
    EXPECT_EQ(setup.SystemPath, "") << tail;
    EXPECT_EQ(setup.MainAddress, FidoAddress{}) << tail;
    EXPECT_EQ(run.mem.console.output, "") << tail;
    EXPECT_EQ(run.Bytes("C:\\FD\\INBOUND.HIS"), "") << tail;
    ASSERT_EQ(run.mem.console.diagnostics.size(), 1u) << tail;
    EXPECT_EQ(run.mem.console.diagnostics[0].first, Severity::kWarning);
    EXPECT_NE(run.mem.console.diagnostics[0].second.find("the entries of -H and -L are left out"), std::string::npos);
  }
}

// Entries asked for and no -A: the switches meant a mailer, so a run that
// finds none ends with 1 before any entry or netmail, and says why on
// standard error; a run that asks for nothing of the mailer goes on.
TEST(MailerMissing, EndsTheRunWith1WhereTheSwitchesMeantAMailer) {
  struct Case {
    const char* tail;
    const char* fd;   // FD's value, or nullptr
    int code;         // -1: the run goes on
    const char* said; // a part of the diagnostic, or nullptr for none
  } cases[] = {
      {"D:\\ZFAX -H -L -N", nullptr, 1, "neither FD nor IM is set (a full DOS environment loses them), but -H and -L ask"},
      {"D:\\ZFAX -h", nullptr, 1, "but -H asks for the mailer's files"},
      {"D:\\ZFAX /L -N", nullptr, 1, "but -L asks"},
      {"D:\\ZFAX -L -IM", "C:\\FD", 1, "-IM passes FrontDoor over and IM is not set, but -L asks"},
      {"D:\\ZFAX -N", nullptr, -1, "the netmail goes to 0:0/0 (-A<aka> gives its address)"},
      {"D:\\ZFAX -N -A2:2448/100", nullptr, -1, nullptr},
      {"D:\\ZFAX", nullptr, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    MailerRun run;
    AddSystems(run.mem.fs);
    if (c.fd) run.mem.sys.env["FD"] = c.fd;
    run.Start(c.tail);
    RunOutcome end = run.Run([](RunState& s) { SelectMailer(s); });
    EXPECT_EQ(end.ended ? end.exit_code : -1, c.code);
    EXPECT_FALSE(end.runtime_error);
    EXPECT_EQ(end.console, "");
    EXPECT_EQ(run.Bytes("C:\\FD\\INBOUND.HIS"), "");
    EXPECT_EQ(run.Bytes("C:\\FD\\LASTCALL.FD"), samples::BuildLastCallerFile(1));
    if (!c.said) {
      EXPECT_TRUE(run.mem.console.diagnostics.empty());
      continue;
    }
    ASSERT_EQ(run.mem.console.diagnostics.size(), 1u);
    EXPECT_EQ(run.mem.console.diagnostics[0].first, c.code == 1 ? Severity::kError : Severity::kWarning);
    EXPECT_NE(run.mem.console.diagnostics[0].second.find(c.said), std::string::npos)
        << run.mem.console.diagnostics[0].second;
  }
}

TEST_F(MailerSelection, TheSystemPathIsUpperCaseFullAndEndsInABackslash) {
  const std::pair<const char*, const char*> cases[] = {
      {"c:\\fd  ", "C:\\FD\\"},
      {"\\fd", "C:\\FD\\"},
      {"fd", "C:\\FD\\"},
      {"c:\\im\\..\\fd\\.", "C:\\FD\\"},
  };
  for (auto [value, expected] : cases) {
    MailerRun run;
    AddSystems(run.mem.fs);
    run.mem.sys.env["FD"] = value;
    run.Start("D:\\ZFAX");
    EXPECT_EQ(SelectMailer(run.state()).SystemPath, expected) << value;
  }
}

TEST_F(MailerSelection, AMissingSetupFileEndsTheRunWithItsTwoLines) {
  struct Case {
    const char* fd;
    const char* im;
    const char* tail;
    const char* output;
  };
  const Case cases[] = {
      {"C:\\NOFD", "", "D:\\ZFAX",
       "\xFE FrontDoor System Path Invalid.\n\xFE Please Change FD Environment Variable.\n"},
      {"C:\\EMPTY", "", "D:\\ZFAX", "\xFE SETUP.FD not found\n\xFE Use FDSETUP.EXE to Create it\n"},
      {"", "C:\\NOIM", "D:\\ZFAX",
       "\xFE InterMail System Path Invalid.\n\xFE Please Change IM Environment Variable.\n"},
      {"C:\\FD", "C:\\EMPTY", "D:\\ZFAX -IM", "\xFE FD.SYS not found\n\xFE Use IMSETUP.EXE to Create it\n"},
  };
  for (const Case& c : cases) {
    MailerRun run;
    AddSystems(run.mem.fs);
    run.mem.fs.AddDir("C:\\EMPTY");
    run.mem.sys.env["FD"] = c.fd;
    run.mem.sys.env["IM"] = c.im;
    run.Start(c.tail);
    RunOutcome end = run.Run(SelectMailer);
    EXPECT_EQ(end.exit_code, 1) << c.fd << c.im;
    EXPECT_FALSE(end.runtime_error);
    EXPECT_EQ(run.mem.console.output, c.output) << c.fd << c.im;
  }
}

TEST_F(MailerSelection, OnlyTheSystemDirectorysSetupFileIsRead) {
  // A task-specific or current-directory file passes the presence test,
  // but the open of SETUP.FD in the system directory then fails.
  for (const char* found : {"C:\\SETUP.FD", "C:\\EMPTY\\SETUP0.FD"}) {
    MailerRun run;
    run.mem.fs.AddDir("C:\\EMPTY");
    run.mem.fs.AddFile(found, samples::BuildSetupFile(Fields("C:\\FD")));
    run.mem.sys.env["FD"] = "C:\\EMPTY";
    run.Start("D:\\ZFAX");
    RunOutcome end = run.Run(SelectMailer);
    EXPECT_EQ(end.exit_code, 2) << found;
    EXPECT_TRUE(end.runtime_error) << found;
    EXPECT_EQ(run.mem.console.output, "") << found;
  }
}

TEST_F(MailerSelection, FindSetupFileTriesTheTaskTheCurrentDirectoryThenTheSystemDirectory) {
  mem.fs.AddDir("C:\\FD");
  EXPECT_EQ(FindSetupFile(mem.fs, MailerKind::kFrontDoor, "C:\\FD\\", 2), "C:\\FD\\SETUP.FD");
  mem.fs.AddFile("C:\\SETUP.FD", "");
  EXPECT_EQ(FindSetupFile(mem.fs, MailerKind::kFrontDoor, "C:\\FD\\", 2), "SETUP.FD");
  mem.fs.AddFile("C:\\FD\\SETUP2.FD", "");
  EXPECT_EQ(FindSetupFile(mem.fs, MailerKind::kFrontDoor, "C:\\FD\\", 2), "C:\\FD\\SETUP2.FD");
  EXPECT_EQ(FindSetupFile(mem.fs, MailerKind::kInterMail, "C:\\IM\\", 2), "C:\\IM\\FD.SYS");
}

TEST_F(MailerSelection, AShortSetupFileIsError100BeforeAnythingIsPrintedOrWritten) {
  AddSystems(mem.fs);
  mem.fs.AddFile("C:\\FD\\SETUP.FD", samples::BuildSetupFile(Fields("C:\\FD"), kSetupRecordSize - 1));
  mem.sys.env["FD"] = "C:\\FD";
  Start("D:\\ZFAX -H -L");
  RunOutcome end = Run(SelectMailer);
  EXPECT_EQ(end.exit_code, 100);
  EXPECT_TRUE(end.runtime_error);
  EXPECT_EQ(mem.console.output, "");
  EXPECT_EQ(Bytes("C:\\FD\\INBOUND.HIS"), "");
  EXPECT_EQ(Bytes("C:\\FD\\LASTCALL.FD"), samples::BuildLastCallerFile(1));
}

// The golden record: written byte by byte at the offsets the mailer uses,
// without the program's own offset constants that the fixtures share, so
// that a wrong constant cannot hide behind itself.
TEST_F(MailerSelection, AGoldenSetupRecordGivesItsFourFields) {
  std::string setup(14699, '\xE5');
  auto put = [&setup](size_t at, const std::string& text, size_t width) {
    setup.replace(at, width, width, '\0');
    setup.replace(at, text.size(), text);
  };
  put(9406, "C:\\FD\\HIS", 71);
  put(9477, "C:\\FD\\NET", 71);
  const unsigned char address[8] = {2, 0, 0x90, 0x09, 100, 0, 7, 0};  // 2:2448/100.7
  setup.replace(9976, 8, reinterpret_cast<const char*>(address), 8);
  put(10069, "Joe Sysop", 37);
  mem.fs.AddFile("C:\\FD\\SETUP.FD", setup);
  mem.sys.env["FD"] = "C:\\FD";
  Start("D:\\ZFAX");
  MailerSetup read = SelectMailer(state());
  EXPECT_EQ(read.HistoryPath, "C:\\FD\\HIS\\");
  EXPECT_EQ(read.NetmailPath, "C:\\FD\\NET\\");
  EXPECT_EQ(read.MainAddress, (FidoAddress{2, 2448, 100, 7}));
  EXPECT_EQ(read.SysopName, "Joe Sysop");
}

TEST_F(MailerSelection, TextFieldsLoseOnlyTheirTrailingNuls) {
  samples::SetupFields f = Fields("C:\\FD");
  f.history_path = "";
  f.netmail_path = "C:\\FD\\NETMAIL";
  f.sysop_name = std::string("Joe\0Sysop", 9);
  mem.fs.AddFile("C:\\FD\\SETUP.FD", samples::BuildSetupFile(f));
  mem.fs.AddFile("C:\\INBOUND.HIS", "");  // an empty history path: the current directory
  mem.sys.env["FD"] = "C:\\FD";
  Start("D:\\ZFAX -H");
  MailerSetup setup = SelectMailer(state());
  WriteHeldMailerEntries(state());
  EXPECT_EQ(setup.HistoryPath, "");
  EXPECT_EQ(setup.NetmailPath, "C:\\FD\\NETMAIL\\");
  EXPECT_EQ(setup.SysopName, std::string("Joe\0Sysop", 9));
  EXPECT_EQ(Bytes("C:\\INBOUND.HIS").size(), 102u);
}

TEST_F(MailerSelection, AHeldSetupFileIsWaitedForWhateverKeyIsPressed) {
  AddSystems(mem.fs);
  mem.fs.Hold("C:\\FD\\SETUP.FD", 3);
  mem.console.keys = {27};
  mem.sys.env["FD"] = "C:\\FD";
  Start("D:\\ZFAX");
  EXPECT_EQ(SelectMailer(state()).SysopName, "Joe Sysop");
  EXPECT_EQ(mem.sys.sleeps, 3);
  EXPECT_EQ(mem.sys.slept_ms, 1500u);
}

TEST_F(MailerSelection, CtrlBreakEndsTheWaitForAHeldSetupFileWith255) {
  AddSystems(mem.fs);
  mem.fs.Hold("C:\\FD\\SETUP.FD");
  mem.sys.on_sleep = [&](int sleeps) {
    if (sleeps == 4) mem.console.break_pending = true;
  };
  mem.sys.env["FD"] = "C:\\FD";
  Start("D:\\ZFAX -H -L");
  RunOutcome end = Run(SelectMailer);
  EXPECT_EQ(end.exit_code, 255);
  EXPECT_FALSE(end.runtime_error);
  EXPECT_EQ(mem.sys.sleeps, 4);
  EXPECT_EQ(mem.console.output, "^C\n");
  EXPECT_EQ(Bytes("C:\\FD\\INBOUND.HIS"), "");
}

TEST_F(MailerSelection, EscWhileTheHistoryIsHeldSkipsOnlyTheHistoryEntry) {
  AddSystems(mem.fs);
  mem.fs.Hold("C:\\FD\\INBOUND.HIS");
  mem.sys.on_sleep = [&](int sleeps) {
    if (sleeps == 1) mem.console.keys.push_back('x');
    if (sleeps == 3) mem.console.keys.push_back(27);
  };
  mem.sys.env["FD"] = "C:\\FD";
  Start("D:\\ZFAX -H -L");
  SelectMailer(state());
  WriteHeldMailerEntries(state());
  EXPECT_EQ(mem.sys.sleeps, 3);
  EXPECT_EQ(Bytes("C:\\FD\\INBOUND.HIS"), "");
  EXPECT_EQ(mem.console.output, "\xFE Running under FrontDoor\n\xFE Writing LASTCALL.FD\n");
  EXPECT_NE(Bytes("C:\\FD\\LASTCALL.FD"), samples::BuildLastCallerFile(1));
}

// A missing history or last-caller file costs only its own entry: the
// line stays, the other entry is written, and the run is marked to end
// with exit code 1 once the netmail is written.
TEST_F(MailerSelection, AMissingHistoryFileIsGivenUpAndTheOtherEntryIsWritten) {
  struct Case {
    const char* missing;
    const char* output;
  };
  const Case cases[] = {
      {"C:\\FD\\INBOUND.HIS",
       "\xFE Running under FrontDoor\n\xFE C:\\FD\\INBOUND.HIS not found\n\xFE Writing LASTCALL.FD\n"},
      {"C:\\FD\\LASTCALL.FD",
       "\xFE Running under FrontDoor\n\xFE Writing INBOUND.HIS\n\xFE C:\\FD\\LASTCALL.FD not found\n"},
  };
  for (const Case& c : cases) {
    MailerRun run;
    AddSystems(run.mem.fs);
    run.mem.fs.Delete(c.missing);
    run.mem.sys.env["FD"] = "C:\\FD";
    run.Start("D:\\ZFAX -H -L");
    RunOutcome end = run.Run([](RunState& s) {
      SelectMailer(s);
      WriteHeldMailerEntries(s);
    });
    EXPECT_FALSE(end.ended) << c.missing;
    EXPECT_TRUE(run.state().MailerFileRefused) << c.missing;
    EXPECT_EQ(run.mem.console.output, c.output) << c.missing;
    EXPECT_FALSE(run.mem.fs.Exists(c.missing)) << c.missing;
    if (std::string(c.missing).ends_with(".HIS"))
      EXPECT_NE(run.Bytes("C:\\FD\\LASTCALL.FD"), samples::BuildLastCallerFile(1));
    else
      EXPECT_EQ(run.Bytes("C:\\FD\\INBOUND.HIS").size(), 102u);
  }
}

// Without a terminal no Esc can come: the waits for the mailer's files
// are bounded (31 refusals, 15.5 s) and then end as Esc ends them, and the
// wait for the setup file ends as a missing setup file ends.
TEST_F(MailerSelection, WithoutATerminalTheWaitsForTheMailersFilesAreBounded) {
  struct Case {
    const char* held;
    int code;  // -1: the selection goes on
    const char* output;
  };
  const Case cases[] = {
      {"C:\\FD\\INBOUND.HIS", -1, "\xFE Running under FrontDoor\n\xFE Writing LASTCALL.FD\n"},
      {"C:\\FD\\LASTCALL.FD", -1, "\xFE Running under FrontDoor\n\xFE Writing INBOUND.HIS\n"},
      {"C:\\FD\\SETUP.FD", 1, "\xFE SETUP.FD not found\n\xFE Use FDSETUP.EXE to Create it\n"},
  };
  for (const Case& c : cases) {
    MailerRun run;
    AddSystems(run.mem.fs);
    run.mem.console.keyboard = false;
    run.mem.fs.Hold(c.held);
    run.mem.sys.env["FD"] = "C:\\FD";
    run.Start("D:\\ZFAX -H -L");
    if (c.code < 0) {
      SelectMailer(run.state());
      EXPECT_FALSE(run.state().MailerFileRefused) << c.held;  // a lock is no refusal: exit code 0
    } else {
      EXPECT_EQ(run.Run(SelectMailer).exit_code, c.code) << c.held;
    }
    EXPECT_EQ(run.mem.sys.sleeps, 31) << c.held;
    EXPECT_EQ(run.mem.sys.slept_ms, 15500u) << c.held;
    EXPECT_EQ(run.mem.console.output, c.output) << c.held;
    ASSERT_EQ(run.mem.console.diagnostics.size(), 1u) << c.held;
    EXPECT_NE(run.mem.console.diagnostics[0].second.find(c.held), std::string::npos);
  }
}

// A history file that refuses the open in a way no wait cures: its entry
// is given up at once as after Esc, the other entry is written, and the
// run is marked to end with exit code 1; a diagnostic says which file and
// why. The setup file refused so ends the run as a failed open does.
TEST_F(MailerSelection, AHistoryFileRefusedForGoodIsGivenUpAtOnceAndMarksTheRun) {
  struct Case {
    const char* refused;
    bool read_only;  // else the open is refused with 5
    const char* output;
  };
  const Case cases[] = {
      {"C:\\FD\\INBOUND.HIS", true, "\xFE Running under FrontDoor\n\xFE Writing LASTCALL.FD\n"},
      {"C:\\FD\\INBOUND.HIS", false, "\xFE Running under FrontDoor\n\xFE Writing LASTCALL.FD\n"},
      {"C:\\FD\\LASTCALL.FD", true, "\xFE Running under FrontDoor\n\xFE Writing INBOUND.HIS\n"},
  };
  for (const Case& c : cases) {
    MailerRun run;
    AddSystems(run.mem.fs);
    if (c.read_only) {
      std::string bytes = run.Bytes(c.refused);
      run.mem.fs.AddFile(c.refused, bytes, dos::kAttrReadOnly);
    } else {
      run.mem.fs.FailNth(MemoryFileSystem::Op::kOpen, c.refused, 1, dos::kAccessDenied);
    }
    HostNamingFileSystem fs(run.mem.fs);
    fs.reason = "permission denied";
    run.UseFileSystem(fs);
    run.mem.sys.env["FD"] = "C:\\FD";
    run.Start("D:\\ZFAX -H -L");
    SelectMailer(run.state());
    EXPECT_TRUE(run.state().MailerFileRefused) << c.refused;
    EXPECT_EQ(run.mem.sys.sleeps, 0) << c.refused;
    EXPECT_EQ(run.mem.console.output, c.output) << c.refused;
    std::string host = fs.HostPathFor(c.refused);
    ASSERT_EQ(run.mem.console.diagnostics.size(), 1u) << c.refused;
    EXPECT_EQ(run.mem.console.diagnostics[0].first, Severity::kError);
    EXPECT_EQ(run.mem.console.diagnostics[0].second,
              std::string(c.refused) + " (" + host +
                  ") cannot be opened: access denied (permission denied); its entry is left out and the run ends with "
                  "exit code 1");
  }

  AddSystems(mem.fs);
  mem.fs.FailNth(MemoryFileSystem::Op::kOpen, "SETUP.FD", 1, dos::kAccessDenied);
  mem.sys.env["FD"] = "C:\\FD";
  Start("D:\\ZFAX -H -L");
  RunOutcome end = Run(SelectMailer);
  EXPECT_TRUE(end.runtime_error);
  EXPECT_EQ(end.exit_code, 5);
  EXPECT_EQ(mem.sys.sleeps, 0);
}

}  // namespace
}  // namespace fc::testing
