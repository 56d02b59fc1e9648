#include "netmail/stored_message.h"

#include <gtest/gtest.h>

#include "message_files.h"
#include "netmail/message_placement.h"
#include "netmail/netmail_request.h"
#include "netmail_fixture.h"
#include "testing/memory_decorator.h"
#include "support/program_end.h"
#include "testing/program_fixture.h"

namespace fc {
namespace {

using testing_netmail::kFaxFile;
using testing_netmail::kFolder;
using testing_netmail::kReport;
using StoredMessage = testing_netmail::NetmailTest;
using testing_netmail::ReportBytes;
using testing_netmail::TwelveReportLines;

void Put16(std::string& b, size_t off, uint16_t v) {
  b[off] = static_cast<char>(v & 0xFF);
  b[off + 1] = static_cast<char>(v >> 8);
}

// The message for 1:234/56 on both sides at 07 Mar 94 09:05:30, built
// from the record layout by hand: the golden record, without the
// program's own offset constants, so that a wrong constant cannot hide
// behind itself.
std::string ExpectedMessage() {
  std::string h(190, '\0');
  h.replace(0, 8, "FaxCrier");
  h.replace(36, 5, "Sysop");
  h.replace(72, std::string(kFaxFile).size(), kFaxFile);
  h.replace(144, 19, "07 Mar 94  09:05:30");
  Put16(h, 166, 56);   // destNode
  Put16(h, 168, 56);   // origNode
  Put16(h, 172, 234);  // origNet
  Put16(h, 174, 234);  // destNet
  Put16(h, 176, 1);    // destZone
  Put16(h, 178, 1);    // origZone
  Put16(h, 186, 0x0191);
  std::string control =
      "\x01INTL 1:234/56 1:234/56\r"
      "\x01MSGID: 1:234/56 13F33FED\r"
      "\x01PID: FaxCrier 0.55P\xE1\r"
      "\x01" "FLAGS FAX\r";
  std::string text;
  for (const std::string& line : TwelveReportLines()) text += line + "\r";
  return h + control + text + std::string("\r\0", 2);
}

const char kTail[] = "D:\\ZFAX -NC:\\FD\\NETMAIL -A1:234/56";

TEST_F(StoredMessage, WritesTheWholeMessageByteForByte) {
  EXPECT_FALSE(Compose(kTail).ended);
  EXPECT_EQ(mem.fs.FileBytes(Msg("18.MSG")), ExpectedMessage());
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"1.MSG", "17.MSG", "18.MSG", "2.MSG"}));
  EXPECT_EQ(mem.fs.FileBytes(Msg("17.MSG")), "old 17.MSG");
  EXPECT_EQ(mem.fs.OpenHandleCount(), 1u);  // only the report's, which its writer closes
  EXPECT_EQ(mem.console.output, "");
}

TEST_F(StoredMessage, ReadsBackAsTheFieldsItWasGiven) {
  ASSERT_FALSE(Compose(kTail).ended);
  auto m = samples::ReadStoredMessage(*mem.fs.FileBytes(Msg("18.MSG")));
  EXPECT_EQ(m.from_user_name, "FaxCrier");
  EXPECT_EQ(m.to_user_name, "Sysop");
  EXPECT_EQ(m.subject, kFaxFile);
  EXPECT_EQ(m.date_field, std::string("07 Mar 94  09:05:30\0", 20));
  EXPECT_EQ(m.attribute, 0x0191);
  EXPECT_EQ(m.text_lines, TwelveReportLines());
  EXPECT_TRUE(m.ends_with_cr_nul);
}

TEST_F(StoredMessage, AddsFmptAndToptForPoints) {
  ASSERT_FALSE(Compose("D:\\ZFAX -NC:\\FD\\NETMAIL -A1:234/56.7").ended);
  auto m = samples::ReadStoredMessage(*mem.fs.FileBytes(Msg("18.MSG")));
  EXPECT_EQ(m.control_lines, (std::vector<std::string>{"INTL 1:234/56 1:234/56", "FMPT 7", "TOPT 7",
                                                       "MSGID: 1:234/56.7 13F33FED", "PID: FaxCrier 0.55P\xE1",
                                                       "FLAGS FAX"}));
  EXPECT_EQ(m.orig_point, 7);
  EXPECT_EQ(m.dest_point, 7);
  EXPECT_EQ(m.orig_zone, 1);
}

TEST_F(StoredMessage, WritesNetAndNodeOnlyForZoneZero) {
  ASSERT_FALSE(Compose("D:\\ZFAX -NC:\\FD\\NETMAIL -A0:234/56").ended);
  auto m = samples::ReadStoredMessage(*mem.fs.FileBytes(Msg("18.MSG")));
  EXPECT_EQ(m.control_lines[0], "INTL 234/56 234/56");
  EXPECT_EQ(m.control_lines[1], "MSGID: 234/56 13F33FED");
  EXPECT_EQ(m.control_lines.size(), 4u);
}

constexpr DateTime kMarch7th1994{1994, 3, 7, 9, 5, 30, 0};

TEST(ControlLines, GiveFmptAloneForAPointInTheOriginOnly) {
  NetmailRequest request;
  request.OrigAddress = {2, 2448, 100, 3};
  request.DestAddress = {2, 2448, 100, 0};
  EXPECT_EQ(ControlLines(request, kMarch7th1994),
            "\x01INTL 2:2448/100 2:2448/100\r\x01" "FMPT 3\r\x01MSGID: 2:2448/100.3 13F33FED\r"
            "\x01PID: FaxCrier 0.55P\xE1\r\x01" "FLAGS FAX\r");
}

TEST(ControlLines, NameTheDestinationFirstInIntlAndTheOriginInMsgid) {
  NetmailRequest request;
  request.OrigAddress = {1, 234, 56, 7};
  request.DestAddress = {2, 2448, 100, 9};
  EXPECT_EQ(ControlLines(request, kMarch7th1994),
            "\x01INTL 2:2448/100 1:234/56\r\x01" "FMPT 7\r\x01TOPT 9\r\x01MSGID: 1:234/56.7 13F33FED\r"
            "\x01PID: FaxCrier 0.55P\xE1\r\x01" "FLAGS FAX\r");
}

TEST_F(StoredMessage, KeepsEveryReportLineOneLineOfTheText) {
  std::string long_line(300, 'x');
  std::string exact(255, 'y');
  mem.fs.AddFile(kReport, ReportBytes({long_line, exact, std::string(254, 'z'), "after"}) +
                              std::string("ID\0a\x01" "b\rc\nd", 10) + "\r\nlast without end");
  ASSERT_FALSE(Compose(kTail).ended);
  auto m = samples::ReadStoredMessage(*mem.fs.FileBytes(Msg("18.MSG")));
  EXPECT_EQ(m.text_lines, (std::vector<std::string>{std::string(254, 'x'), std::string(254, 'y'),
                                                    std::string(254, 'z'), "after", "ID a b c d",
                                                    "last without end"}));
  EXPECT_EQ(m.control_lines.size(), 4u);  // no ^A from the report became a control line
  EXPECT_TRUE(m.ends_with_cr_nul);
  // The report itself keeps its bytes.
  EXPECT_NE(mem.fs.FileBytes(kReport)->find(std::string("ID\0a\x01", 5)), std::string::npos);
}

TEST_F(StoredMessage, CutsALongSubjectToItsLast71Characters) {
  mem.sys.command_tail = kTail;
  const Text fax_file = "D:\\" + std::string(80, 'S') + "\\Fax00012.Fax";
  state().fax.FaxFilePath = fax_file;
  ASSERT_FALSE(Run([&](RunState& s) { ComposeNetmail(s, kReport, OpenReport()); }).ended);
  auto m = samples::ReadStoredMessage(*mem.fs.FileBytes(Msg("18.MSG")));
  EXPECT_EQ(m.subject, fax_file.substr(fax_file.size() - 71));
  EXPECT_EQ(m.subject_field[71], '\0');
  EXPECT_EQ(m.date_time, "07 Mar 94  09:05:30");  // the field behind is untouched
}

TEST_F(StoredMessage, DeletesTheMessageWhenTheDiskFillsInsideTheHeader) {
  mem.fs.disk_free = 100;
  auto end = Compose(kTail);
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.exit_code, 255);
  EXPECT_FALSE(end.runtime_error);
  EXPECT_EQ(mem.console.Lines(), (std::vector<std::string>{"Fehler beim Schreiben!", "L\x94sche 18.MSG"}));
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"1.MSG", "17.MSG", "2.MSG"}));
}

TEST_F(StoredMessage, ShowsTheDeleteErrorWhenTheUnfinishedFileCannotGo) {
  mem.fs.disk_free = 100;
  mem.fs.FailNth(MemoryFileSystem::Op::kDelete, "NETMAIL", 1, dos::kAccessDenied);
  auto end = Compose(kTail);
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.exit_code, 255);
  auto lines = mem.console.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], ErrorText(dos::kAccessDenied));
  EXPECT_FALSE(mem.fs.Exists(Msg("18.MSG")));
}

TEST_F(StoredMessage, LeavesNoFileBehindWhenTheDiskFillsAfterTheHeader) {
  const size_t full = ExpectedMessage().size();
  for (size_t room : {size_t{200}, size_t{300}, full - 40, full - 1}) {
    NetmailRun run;
    run.mem.fs.disk_free = static_cast<int64_t>(room);
    auto end = run.Compose(kTail);
    ASSERT_TRUE(end.ended) << room;
    EXPECT_EQ(end.exit_code, 101) << room;
    EXPECT_TRUE(end.runtime_error);
    EXPECT_EQ(run.FolderNames(), (std::vector<std::string>{"1.MSG", "17.MSG", "2.MSG"})) << room;
  }
}

// A refused write is no full disk: neither the header's message nor 101,
// but the refusal's own code.
TEST_F(StoredMessage, EndsWithTheErrorOfAWriteThatFailsOtherwise) {
  for (int nth : {1, 2, 3, 15}) {  // header, control lines, first text line, end bytes
    NetmailRun run;
    run.mem.fs.FailNth(MemoryFileSystem::Op::kWrite, "NETMAIL", nth, dos::kAccessDenied);
    auto end = run.Compose(kTail);
    ASSERT_TRUE(end.ended) << nth;
    EXPECT_EQ(end.exit_code, dos::kAccessDenied) << nth;
    EXPECT_TRUE(end.runtime_error) << nth;
    EXPECT_EQ(run.mem.console.output, "") << nth;
    EXPECT_EQ(run.FolderNames(), (std::vector<std::string>{"1.MSG", "17.MSG", "2.MSG"})) << nth;
  }
}

// Ctrl-Break at any console line between the work file's creation and
// its rename: the run ends with 255 and the folder is as it was.
TEST_F(StoredMessage, LeavesNoWorkFileBehindWhenABreakEndsTheRunMidway) {
  for (int break_at : {1, 2}) {  // "Fehler beim Schreiben!", "Lösche 18.MSG"
    NetmailRun run;
    run.mem.fs.disk_free = 100;
    run.mem.console.break_after_ops = break_at;
    auto end = run.Compose(kTail);
    ASSERT_TRUE(end.ended) << break_at;
    EXPECT_EQ(end.exit_code, 255);
    EXPECT_FALSE(end.runtime_error);
    EXPECT_EQ(run.FolderNames(), (std::vector<std::string>{"1.MSG", "17.MSG", "2.MSG"})) << break_at;
  }
}

// The -DEBUG lines come once the message has its name, so a break at one
// of them meets a whole message; the fax is announced by then, and the
// run goes on to its end without "^C".
TEST_F(StoredMessage, ABreakAtADebugLineMeetsTheMessageWholeAndEndsNothing) {
  for (int break_at : {1, 5}) {
    NetmailRun run;
    run.mem.console.break_after_ops = break_at;
    auto end = run.Compose("D:\\ZFAX -NC:\\FD\\NETMAIL -A1:234/56 -DEBUG");
    EXPECT_FALSE(end.ended) << break_at;
    EXPECT_EQ(run.mem.console.output.find("^C"), std::string::npos) << break_at;
    EXPECT_EQ(run.mem.console.Lines().size(), 5u) << break_at;
    EXPECT_EQ(run.mem.fs.FileBytes(Msg("18.MSG")), ExpectedMessage()) << break_at;
    EXPECT_EQ(run.FolderNames(), (std::vector<std::string>{"1.MSG", "17.MSG", "18.MSG", "2.MSG"})) << break_at;
  }
}

TEST_F(StoredMessage, LeavesNoFileBehindWhenTheReportCannotBeRead) {
  mem.fs.FailNth(MemoryFileSystem::Op::kRead, "ZF.TMP", 1, 30);
  auto end = Compose(kTail);
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.exit_code, 30);
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"1.MSG", "17.MSG", "2.MSG"}));
}

TEST_F(StoredMessage, EndsWithTheCreateErrorWhenTheFolderIsMissing) {
  struct Case {
    const char* tail;
    int code;
  };
  for (Case c : {Case{"D:\\ZFAX -NC:\\FD\\NOWHERE -A1:234/56", 103},
                 Case{"D:\\ZFAX -NC:\\FD\\NOWHERE -A1:234/56 -DEBUG", 3}}) {
    NetmailRun run;
    auto end = run.Compose(c.tail);
    ASSERT_TRUE(end.ended) << c.tail;
    EXPECT_EQ(end.exit_code, c.code) << c.tail;
    EXPECT_TRUE(end.runtime_error) << c.tail;
    EXPECT_EQ(end.error_number, c.code) << c.tail;
    EXPECT_EQ(run.mem.console.output, "") << c.tail;
    EXPECT_FALSE(run.mem.fs.Exists("C:\\FD\\NOWHERE")) << c.tail;
  }
}

// The text comes through the report's handle, from its start, not from a
// new open of its name: the name may be another run's by then.
TEST_F(StoredMessage, ReadsTheReportThroughTheHandleItIsGiven) {
  mem.sys.command_tail = kTail;
  state().fax.FaxFilePath = kFaxFile;
  FileHandle report = OpenReport();
  ASSERT_EQ(mem.fs.Seek(report, 300), dos::kOk);  // where the writer left it
  ASSERT_EQ(mem.fs.Rename(kReport, "D:\\ZFAX\\TEMP\\GONE.TMP"), dos::kOk);
  mem.fs.AddFile(kReport, "another run's report");
  ASSERT_FALSE(Run([&](RunState& s) { ComposeNetmail(s, kReport, report); }).ended);
  EXPECT_EQ(mem.fs.FileBytes(Msg("18.MSG")), ExpectedMessage());
  EXPECT_EQ(mem.fs.OpenHandleCount(), 1u);  // the report's: its writer closes it
}

TEST_F(StoredMessage, TakesTheNextNumberPastAHiddenMessage) {
  mem.fs.AddFile(Msg("18.MSG"), "hidden", dos::kAttrHidden);
  ASSERT_FALSE(Compose(kTail).ended);
  EXPECT_EQ(mem.fs.FileBytes(Msg("18.MSG")), "hidden");
  EXPECT_EQ(mem.fs.FileBytes(Msg("19.MSG")), ExpectedMessage());
}

// A work file that another run holds is alive; one that nobody holds was
// left by a killed run and is taken over where share modes tell the two
// apart, unless it is empty (perhaps just made, not yet claimed) or a
// complete message (a live run's between its close and its rename).
TEST_F(StoredMessage, TakesOverADeadWorkFileAndPassesALiveOne) {
  const std::string complete = ExpectedMessage();
  struct Case {
    const char* what;
    std::string bytes;
    bool held;
    bool share_modes;
    bool taken_over;
  };
  const Case cases[] = {
      {"held by another task", "busy", true, true, false},
      {"left by a killed run", "half a message", false, true, true},
      {"left by a killed run, share modes unknown", "half a message", false, false, false},
      {"empty: perhaps just made, not yet claimed", "", false, true, false},
      {"complete: another run's before its rename", complete, false, true, false},
  };
  for (const Case& c : cases) {
    NetmailRun run;
    run.mem.fs.AddFile(Msg(WorkFileName(18)), c.bytes);
    run.mem.sys.share_modes_enforced = c.share_modes;
    FileHandle other = kNoHandle;
    if (c.held) {
      ASSERT_EQ(run.mem.fs.Open(Msg(WorkFileName(18)), dos::kModeReadWriteDenyWrite, &other), dos::kOk);
    }
    ASSERT_FALSE(run.Compose(kTail).ended) << c.what;
    if (c.taken_over) {
      EXPECT_EQ(run.mem.fs.FileBytes(Msg("18.MSG")), ExpectedMessage()) << c.what;
      EXPECT_FALSE(run.mem.fs.Exists(Msg(WorkFileName(18)))) << c.what;
    } else {
      EXPECT_EQ(run.mem.fs.FileBytes(Msg(WorkFileName(18))), c.bytes) << c.what;
      EXPECT_EQ(run.mem.fs.FileBytes(Msg("19.MSG")), ExpectedMessage()) << c.what;
      EXPECT_FALSE(run.mem.fs.Exists(Msg("18.MSG"))) << c.what;
    }
    if (other != kNoHandle) run.mem.fs.Close(other);
  }
}

// What another run meets when it opens the work file to read it, just as
// this run begins to write the message into it.
class LookAtFirstWrite : public testing::MemoryDecorator {
 public:
  using MemoryDecorator::MemoryDecorator;
  Text work;
  bool looked = false;
  DosError other_open = dos::kOk;
  int64_t size = -1;  // the work file's size then

  DosError DoWrite(FileHandle h, const void* d, size_t n, size_t* put) override {
    if (!looked) {
      looked = true;
      inner_.Size(h, &size);
      FileHandle other = kNoHandle;
      other_open = inner_.Open(work, dos::kModeReadDenyNone, &other);
      if (other_open == dos::kOk) inner_.Close(other);
    }
    return inner_.Write(h, d, n, put);
  }
};

// A taken-over work file is emptied and held denying all, against other
// runs, until it is a message; a work file of its own the run holds
// denying only writes.
TEST(TakenOverWorkFile, IsEmptiedAndHeldDenyingAllUntilItIsAMessage) {
  for (bool dead : {true, false}) {
    testing::ProgramFixture run;
    run.mem.fs.AddFile(kReport, ReportBytes(TwelveReportLines()));
    run.mem.fs.AddFile(std::string(kFolder) + "\\17.MSG", "old 17.MSG");
    if (dead) run.mem.fs.AddFile(std::string(kFolder) + "\\18.TMP", std::string(5000, 'x'));
    LookAtFirstWrite fs(run.mem.fs);
    fs.work = std::string(kFolder) + "\\18.TMP";
    run.UseFileSystem(fs);
    run.mem.sys.command_tail = kTail;
    run.state().fax.FaxFilePath = kFaxFile;
    RegisterMessageWriterExit(run.state());
    FileHandle report = kNoHandle;
    ASSERT_EQ(run.mem.fs.Open(kReport, dos::kModeReadDenyNone, &report), dos::kOk);
    EXPECT_FALSE(run.Run([&](RunState& s) { ComposeNetmail(s, kReport, report); }).ended) << dead;
    EXPECT_TRUE(fs.looked) << dead;
    EXPECT_EQ(fs.size, 0) << dead;
    EXPECT_EQ(fs.other_open, dead ? dos::kSharingViolation : dos::kOk) << dead;
    EXPECT_EQ(run.Bytes(std::string(kFolder) + "\\18.MSG"), ExpectedMessage()) << dead;
    EXPECT_FALSE(run.mem.fs.Exists(fs.work)) << dead;
  }
}

// Message numbers are 1 to 32767: above the highest number (also one that
// a name such as $7FFF.MSG holds) the lowest free number is taken.
TEST_F(StoredMessage, AboveTheHighestNumberTakesTheLowestFreeOne) {
  struct Case {
    std::vector<const char*> extra;  // beside 1, 2 and 17.MSG
    const char* written;
  };
  const Case cases[] = {
      {{"32767.MSG"}, "3.MSG"},
      {{"$7FFF.MSG"}, "3.MSG"},
      {{"32767.MSG", "3.MSG", "4.MSG", "0005.MSG"}, "6.MSG"},
      {{"32766.MSG", "32767.MSG", "3.MSG"}, "4.MSG"},
  };
  for (const Case& c : cases) {
    NetmailRun run;
    for (const char* name : c.extra) run.mem.fs.AddFile(Msg(name), "x");
    ASSERT_FALSE(run.Compose(kTail).ended) << c.written;
    EXPECT_EQ(run.mem.fs.FileBytes(Msg(c.written)), ExpectedMessage()) << c.written;
    for (const Text& name : run.FolderNames()) EXPECT_NE(name[0], '-') << name;
  }
}

TEST_F(StoredMessage, AFolderWithEveryNumberTakenEndsWith251AndGetsNothing) {
  for (int n = 1; n <= 32767; ++n) mem.fs.AddFile(Msg(std::to_string(n) + ".MSG"), "x");
  mem.fs.AddFile(kReport, ReportBytes(TwelveReportLines()));
  auto end = Compose(kTail);
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.exit_code, 251);
  EXPECT_FALSE(end.runtime_error);
  EXPECT_EQ(mem.console.Lines().back(),
            "\xFE No free NetMail number in C:\\FD\\NETMAIL\\ - 1 to 32767 are all taken");
  EXPECT_EQ(FolderNames().size(), 32767u);
  EXPECT_EQ(mem.fs.FileBytes(Msg("17.MSG")), "x");
}

TEST(MessageWriterExit, ReleasesTheWorkBuffer) {
  MemoryPlatform mem;
  RunState state(mem.platform());
  RegisterMessageWriterExit(state);
  state.message_work_buffer.assign(kMessageWorkBufferSize, 0);
  state.exit_chain.RunAll();
  EXPECT_TRUE(state.message_work_buffer.empty());
}

}  // namespace
}  // namespace fc
