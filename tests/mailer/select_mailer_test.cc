#include "mailer/select_mailer.h"

#include "driver/text.h"
#include "mailer/read_mailer_setup.h"
#include "mailer_files.h"
#include "mailer_fixture.h"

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

class SelectMailerTest : public MailerTest {
 protected:
  // A FrontDoor system in C:\FD and an InterMail system in C:\IM, each with
  // its setup file and history files.
  void AddSystems() {
    mem.fs.AddFile("C:\\FD\\SETUP.FD", samples::BuildSetupFile(Fields("C:\\FD")));
    mem.fs.AddFile("C:\\FD\\INBOUND.HIS", "");
    mem.fs.AddFile("C:\\FD\\LASTCALL.FD", samples::BuildLastCallerFile(1));
    mem.fs.AddFile("C:\\IM\\FD.SYS", samples::BuildSetupFile(Fields("C:\\IM")));
    mem.fs.AddFile("C:\\IM\\INBOUND.HIS", "");
    mem.fs.AddFile("C:\\IM\\INB3.HIS", "");
    mem.fs.AddFile("C:\\IM\\LASTCALL.IM", samples::BuildLastCallerFile(1));
    mem.fs.AddFile("C:\\IM\\LASTC3.IM", samples::BuildLastCallerFile(1));
  }
  bool Changed(const std::string& path, const std::string& before) { return Bytes(path) != before; }
};

TEST_F(SelectMailerTest, FrontDoorIsReadAndBothEntriesAreWritten) {
  AddSystems();
  mem.sys.env["FD"] = "C:\\FD";
  mem.sys.env["IM"] = "C:\\IM";  // FD wins without -IM
  Start("D:\\ZFAX -h /l");
  MailerSetup setup = SelectMailer(*state);
  EXPECT_EQ(setup.kind, MailerKind::kFrontDoor);
  EXPECT_EQ(setup.SystemPath, "C:\\FD\\");
  EXPECT_EQ(setup.HistoryPath, "C:\\FD\\");
  EXPECT_EQ(setup.NetmailPath, "C:\\FD\\NETMAIL\\");
  EXPECT_EQ(setup.MainAddress, (FidoAddress{2, 2448, 100, 0}));
  EXPECT_EQ(setup.SysopName, "Joe Sysop");
  EXPECT_EQ(mem.console.output,
            "\xFE Running under FrontDoor\n\xFE Writing INBOUND.HIS\n\xFE Writing LASTCALL.FD\n");
  EXPECT_EQ(Bytes("C:\\FD\\INBOUND.HIS").size(), 102u);
  EXPECT_TRUE(Changed("C:\\FD\\LASTCALL.FD", samples::BuildLastCallerFile(1)));
  EXPECT_EQ(Bytes("C:\\IM\\INBOUND.HIS"), "");
}

TEST_F(SelectMailerTest, TheMailerLineNamesTheTask) {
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
    Fresh();
    AddSystems();
    mem.sys.env["FD"] = "C:\\FD";
    mem.sys.env["IM"] = "C:\\IM";
    Start(c.tail);
    if (c.task >= 0) SetTask(static_cast<uint8_t>(c.task));
    SelectMailer(*state);
    EXPECT_EQ(mem.console.output, c.output) << c.tail << " task " << c.task;
  }
}

TEST_F(SelectMailerTest, InterMailWritesItsOwnHistoryFilesUnderTheTask) {
  AddSystems();
  mem.sys.env["IM"] = "C:\\IM";
  Start("D:\\ZFAX -H -L");
  SetTask(3);
  MailerSetup setup = SelectMailer(*state);
  EXPECT_EQ(setup.kind, MailerKind::kInterMail);
  EXPECT_EQ(mem.console.output,
            "\xFE Running under InterMail\n Task 3\n\xFE Writing INB3.HIS\n\xFE Writing LASTC3.IM\n");
  EXPECT_EQ(Bytes("C:\\IM\\INB3.HIS").size(), 102u);
  EXPECT_TRUE(Changed("C:\\IM\\LASTC3.IM", samples::BuildLastCallerFile(1)));
  EXPECT_FALSE(Changed("C:\\IM\\LASTCALL.IM", samples::BuildLastCallerFile(1)));
}

TEST_F(SelectMailerTest, WithoutAMailerNothingIsPrintedOrWritten) {
  for (const char* tail : {"D:\\ZFAX -H -L -IM", "D:\\ZFAX -H -L"}) {
    Fresh();
    AddSystems();
    if (std::string(tail).find("-IM") != std::string::npos) mem.sys.env["FD"] = "C:\\FD";
    Start(tail);
    MailerSetup setup = SelectMailer(*state);
    EXPECT_EQ(setup.kind, MailerKind::kNone) << tail;
    EXPECT_EQ(setup.SystemPath, "") << tail;
    EXPECT_EQ(setup.MainAddress, FidoAddress{}) << tail;
    EXPECT_EQ(mem.console.output, "") << tail;
    EXPECT_EQ(Bytes("C:\\FD\\INBOUND.HIS"), "") << tail;
  }
}

TEST_F(SelectMailerTest, TheSystemPathIsUpperCaseFullAndEndsInABackslash) {
  const std::pair<const char*, const char*> cases[] = {
      {"c:\\fd  ", "C:\\FD\\"},
      {"\\fd", "C:\\FD\\"},
      {"fd", "C:\\FD\\"},
      {"c:\\im\\..\\fd\\.", "C:\\FD\\"},
  };
  for (auto [value, expected] : cases) {
    Fresh();
    AddSystems();
    mem.sys.env["FD"] = value;
    Start("D:\\ZFAX");
    EXPECT_EQ(SelectMailer(*state).SystemPath, expected) << value;
  }
}

TEST_F(SelectMailerTest, AMissingSetupFileEndsTheRunWithItsTwoLines) {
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
    Fresh();
    AddSystems();
    mem.fs.AddDir("C:\\EMPTY");
    mem.sys.env["FD"] = c.fd;
    mem.sys.env["IM"] = c.im;
    Start(c.tail);
    RunEnd end = EndOf([&] { SelectMailer(*state); });
    EXPECT_EQ(end.code, 1) << c.fd << c.im;
    EXPECT_FALSE(end.runtime_error);
    EXPECT_EQ(mem.console.output, c.output) << c.fd << c.im;
  }
}

TEST_F(SelectMailerTest, OnlyTheSystemDirectorysSetupFileIsRead) {
  // A task-specific or current-directory file passes the presence test,
  // but the open of SETUP.FD in the system directory then fails.
  for (const char* found : {"C:\\SETUP.FD", "C:\\EMPTY\\SETUP0.FD"}) {
    Fresh();
    mem.fs.AddDir("C:\\EMPTY");
    mem.fs.AddFile(found, samples::BuildSetupFile(Fields("C:\\FD")));
    mem.sys.env["FD"] = "C:\\EMPTY";
    Start("D:\\ZFAX");
    RunEnd end = EndOf([&] { SelectMailer(*state); });
    EXPECT_EQ(end.code, 2) << found;
    EXPECT_TRUE(end.runtime_error) << found;
    EXPECT_EQ(mem.console.output, "") << found;
  }
}

TEST_F(SelectMailerTest, FindSetupFileTriesTheTaskTheCurrentDirectoryThenTheSystemDirectory) {
  mem.fs.AddDir("C:\\FD");
  Start("D:\\ZFAX");
  SetTask(2);
  EXPECT_EQ(FindSetupFile(*state, MailerKind::kFrontDoor, "C:\\FD\\"), "C:\\FD\\SETUP.FD");
  mem.fs.AddFile("C:\\SETUP.FD", "");
  EXPECT_EQ(FindSetupFile(*state, MailerKind::kFrontDoor, "C:\\FD\\"), "SETUP.FD");
  mem.fs.AddFile("C:\\FD\\SETUP2.FD", "");
  EXPECT_EQ(FindSetupFile(*state, MailerKind::kFrontDoor, "C:\\FD\\"), "C:\\FD\\SETUP2.FD");
  EXPECT_EQ(FindSetupFile(*state, MailerKind::kInterMail, "C:\\IM\\"), "C:\\IM\\FD.SYS");
}

TEST_F(SelectMailerTest, AShortSetupFileIsError100BeforeAnythingIsPrintedOrWritten) {
  AddSystems();
  mem.fs.AddFile("C:\\FD\\SETUP.FD", samples::BuildSetupFile(Fields("C:\\FD"), kSetupRecordSize - 1));
  mem.sys.env["FD"] = "C:\\FD";
  Start("D:\\ZFAX -H -L");
  RunEnd end = EndOf([&] { SelectMailer(*state); });
  EXPECT_EQ(end.code, 100);
  EXPECT_TRUE(end.runtime_error);
  EXPECT_EQ(mem.console.output, "");
  EXPECT_EQ(Bytes("C:\\FD\\INBOUND.HIS"), "");
  EXPECT_FALSE(Changed("C:\\FD\\LASTCALL.FD", samples::BuildLastCallerFile(1)));
}

TEST_F(SelectMailerTest, TextFieldsLoseOnlyTheirTrailingNuls) {
  samples::SetupFields f = Fields("C:\\FD");
  f.history_path = "";
  f.netmail_path = "C:\\FD\\NETMAIL";
  f.sysop_name = std::string("Joe\0Sysop", 9);
  mem.fs.AddFile("C:\\FD\\SETUP.FD", samples::BuildSetupFile(f));
  mem.fs.AddFile("C:\\INBOUND.HIS", "");  // an empty history path: the current directory
  mem.sys.env["FD"] = "C:\\FD";
  Start("D:\\ZFAX -H");
  MailerSetup setup = SelectMailer(*state);
  EXPECT_EQ(setup.HistoryPath, "");
  EXPECT_EQ(setup.NetmailPath, "C:\\FD\\NETMAIL\\");
  EXPECT_EQ(setup.SysopName, std::string("Joe\0Sysop", 9));
  EXPECT_EQ(Bytes("C:\\INBOUND.HIS").size(), 102u);
}

TEST_F(SelectMailerTest, AHeldSetupFileIsWaitedForWhateverKeyIsPressed) {
  AddSystems();
  mem.fs.Hold("C:\\FD\\SETUP.FD", 3);
  mem.console.keys = {27};
  mem.sys.env["FD"] = "C:\\FD";
  Start("D:\\ZFAX");
  EXPECT_EQ(SelectMailer(*state).SysopName, "Joe Sysop");
  EXPECT_EQ(mem.sys.sleeps, 3);
  EXPECT_EQ(mem.sys.slept_ms, 1500u);
}

TEST_F(SelectMailerTest, CtrlBreakEndsTheWaitForAHeldSetupFileWith255) {
  AddSystems();
  mem.fs.Hold("C:\\FD\\SETUP.FD");
  mem.sys.on_sleep = [&](int sleeps) {
    if (sleeps == 4) mem.console.break_pending = true;
  };
  mem.sys.env["FD"] = "C:\\FD";
  Start("D:\\ZFAX -H -L");
  RunEnd end = EndOf([&] { SelectMailer(*state); });
  EXPECT_EQ(end.code, 255);
  EXPECT_FALSE(end.runtime_error);
  EXPECT_EQ(mem.sys.sleeps, 4);
  EXPECT_EQ(mem.console.output, "^C\n");
  EXPECT_EQ(Bytes("C:\\FD\\INBOUND.HIS"), "");
}

TEST_F(SelectMailerTest, EscWhileTheHistoryIsHeldSkipsOnlyTheHistoryEntry) {
  AddSystems();
  mem.fs.Hold("C:\\FD\\INBOUND.HIS");
  mem.sys.on_sleep = [&](int sleeps) {
    if (sleeps == 1) mem.console.keys.push_back('x');
    if (sleeps == 3) mem.console.keys.push_back(27);
  };
  mem.sys.env["FD"] = "C:\\FD";
  Start("D:\\ZFAX -H -L");
  SelectMailer(*state);
  EXPECT_EQ(mem.sys.sleeps, 3);
  EXPECT_EQ(Bytes("C:\\FD\\INBOUND.HIS"), "");
  EXPECT_EQ(mem.console.output, "\xFE Running under FrontDoor\n\xFE Writing LASTCALL.FD\n");
  EXPECT_TRUE(Changed("C:\\FD\\LASTCALL.FD", samples::BuildLastCallerFile(1)));
}

TEST_F(SelectMailerTest, AMissingHistoryEndsTheRunBeforeTheLastCallerIsTouched) {
  AddSystems();
  mem.fs.Delete("C:\\FD\\INBOUND.HIS");
  mem.sys.env["FD"] = "C:\\FD";
  Start("D:\\ZFAX -H -L");
  RunEnd end = EndOf([&] { SelectMailer(*state); });
  EXPECT_EQ(end.code, 1);
  EXPECT_EQ(mem.console.output, "\xFE Running under FrontDoor\n\xFE C:\\FD\\INBOUND.HIS not found\n");
  EXPECT_FALSE(Changed("C:\\FD\\LASTCALL.FD", samples::BuildLastCallerFile(1)));
  EXPECT_FALSE(mem.fs.Exists("C:\\FD\\INBOUND.HIS"));
}

}  // namespace
}  // namespace fc::testing
