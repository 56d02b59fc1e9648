#include "mailer/last_caller.h"

#include "mailer_files.h"
#include "platform/run_end.h"
#include "received_fax.h"

namespace fc::testing {
namespace {

// Bytes 0..83 of the fixture's fax over an old record, spelled out at the
// offsets the mailer uses (the golden record: without the program's own
// offset constants, so that a wrong constant cannot hide behind itself).
// The text fields keep the old bytes behind their characters.
std::string ExpectedHead(const std::string& old) {
  std::string e = old.substr(0, 84);
  e.replace(0, 26, "\x19" "Remote Fax [Fax00012.Fax]");
  e.replace(31, 15, "\x0E" "+49 40 1234567");
  e.replace(72, 8, std::string(8, '\0'));
  e.replace(80, 4, std::string("\x38\xE6\xFE\x2D", 4));  // 771679800 (CET-1)
  return e;
}

// The entry as a run makes it: its line shown and the file held while the
// fax is announced, record 0 rewritten when the run lets go of it.
void UpdateEntry(RunState& state, std::string_view history_path, std::string_view tag) {
  UpdateLastCallerEntry(state, history_path, tag);
  LetGoOfLastCaller(state);
}

class LastCallerEntry : public MailerTest {
 protected:
  void SetUp() override { mem.sys.env["TZ"] = "CET-1"; }
};

TEST_F(LastCallerEntry, OnlyTheFirst84BytesOfTheFirstRecordChange) {
  for (int records : {1, 3}) {
    std::string old = samples::BuildLastCallerFile(records);
    mem.fs.AddFile("C:\\FD\\LASTCALL.FD", old);
    mem.console.output.clear();
    Start("D:\\ZFAX -L");
    UpdateEntry(state(), "C:\\FD\\", "FD");
    std::string after = Bytes("C:\\FD\\LASTCALL.FD");
    ASSERT_EQ(after.size(), old.size()) << records;
    EXPECT_EQ(after.substr(0, 84), ExpectedHead(old)) << records;
    EXPECT_EQ(after.substr(84), old.substr(84)) << records;
    EXPECT_EQ(mem.console.output, "\xFE Writing LASTCALL.FD\n");
    EXPECT_EQ(mem.fs.OpenHandleCount(), 0u);
  }
}

TEST_F(LastCallerEntry, AShorterNameKeepsTheOldCharactersBehindIt) {
  std::string old = samples::BuildLastCallerFile(1);
  old.replace(0, 31, "\x1E" "Remote Fax [Averylongname00001");
  mem.fs.AddFile("C:\\FD\\LASTCALL.FD", old);
  Start("D:\\ZFAX -L");
  UpdateEntry(state(), "C:\\FD\\", "FD");
  std::string after = Bytes("C:\\FD\\LASTCALL.FD");
  EXPECT_EQ(after.substr(0, 31), "\x19" "Remote Fax [Fax00012.Fax]" "00001");
}

TEST_F(LastCallerEntry, InterMailUnderATaskWritesLastcTaskDotIm) {
  mem.fs.AddFile("C:\\IM\\LASTC2.IM", samples::BuildLastCallerFile(1));
  Start("D:\\ZFAX -L");
  SetTask(2);
  UpdateEntry(state(), "C:\\IM\\", "IM");
  EXPECT_EQ(mem.console.output, "\xFE Writing LASTC2.IM\n");
  EXPECT_EQ(Bytes("C:\\IM\\LASTC2.IM").substr(80, 4), std::string("\x38\xE6\xFE\x2D", 4));
}

// A file too short to hold the record costs its entry, as a missing one
// does, and not the netmail: no run-time error, a diagnostic line, exit
// code 1 once the run is through; the file stays as it was. A file cut
// short while the run held it is met the same way at the rewrite.
TEST_F(LastCallerEntry, AFileShorterThanARecordIsGivenUpAndStaysAsItWas) {
  for (size_t size : {size_t{0}, size_t{223}}) {
    for (bool cut_while_held : {false, true}) {
      MailerRun run;
      std::string old(cut_while_held ? 224 : size, 'q');
      run.mem.fs.AddFile("C:\\FD\\LASTCALL.FD", old);
      run.Start("D:\\ZFAX -L");
      RunOutcome end = run.Run([&](RunState& s) {
        UpdateLastCallerEntry(s, "C:\\FD\\", "FD");
        if (cut_while_held) {
          old.resize(size);
          run.mem.fs.AddFile("C:\\FD\\LASTCALL.FD", old);  // the mailer's own rewrite, in spite of the hold
        }
        LetGoOfLastCaller(s);
      });
      EXPECT_FALSE(end.ended) << size << cut_while_held;
      EXPECT_TRUE(run.state().MailerFileRefused) << size << cut_while_held;
      EXPECT_EQ(run.Bytes("C:\\FD\\LASTCALL.FD"), old);
      EXPECT_EQ(run.mem.console.output, cut_while_held ? "\xFE Writing LASTCALL.FD\n" : "");
      ASSERT_EQ(run.mem.console.diagnostics.size(), 1u);
      EXPECT_NE(run.mem.console.diagnostics[0].second.find("C:\\FD\\LASTCALL.FD is shorter than one record of 224 bytes"),
                std::string::npos)
          << run.mem.console.diagnostics[0].second;
      EXPECT_EQ(run.mem.fs.OpenHandleCount(), 0u);
    }
  }
}

// Until the fax is announced the record waits: a run that ends before
// leaves the file as it was, and what the mailer wrote into the record
// while the run held the file stays, but for the fax's own fields.
TEST_F(LastCallerEntry, TheRecordIsReadAgainWhenItIsRewrittenAndARunThatEndsBeforeLeavesIt) {
  std::string old = samples::BuildLastCallerFile(2);
  mem.fs.AddFile("C:\\FD\\LASTCALL.FD", old);
  Start("D:\\ZFAX -L");
  RunOutcome end = Run([&](RunState& s) {
    UpdateLastCallerEntry(s, "C:\\FD\\", "FD");
    RaiseRuntimeError(dos::kDiskWrite);  // the netmail's disk full
  });
  EXPECT_EQ(end.exit_code, 101);
  EXPECT_EQ(mem.console.output, "\xFE Writing LASTCALL.FD\n");
  EXPECT_EQ(Bytes("C:\\FD\\LASTCALL.FD"), old);
  EXPECT_EQ(mem.fs.OpenHandleCount(), 0u);

  MailerRun run;
  run.mem.sys.env["TZ"] = "CET-1";
  run.mem.fs.AddFile("C:\\FD\\LASTCALL.FD", old);
  run.Start("D:\\ZFAX -L");
  UpdateLastCallerEntry(run.state(), "C:\\FD\\", "FD");
  std::string meanwhile = old;
  meanwhile.replace(100, 20, std::string(20, 'M'));  // the mailer's own bytes of the record
  meanwhile.replace(300, 5, "CALL2");                // and of its second record
  run.mem.fs.AddFile("C:\\FD\\LASTCALL.FD", meanwhile);
  LetGoOfLastCaller(run.state());
  std::string after = run.Bytes("C:\\FD\\LASTCALL.FD");
  EXPECT_EQ(after.substr(0, 84), ExpectedHead(meanwhile));
  EXPECT_EQ(after.substr(84), meanwhile.substr(84));
}

// A history path with a NUL inside names one file for both entries
// (FD\LASTCALL.FD, a NUL, a backslash): the inbound history, already held, is
// the last-caller file too. The run gives the second entry up at once
// instead of waiting for the hold it has itself, and leaves the file.
TEST_F(LastCallerEntry, TheInboundHistoryHeldUnderTheSameNameIsGivenUpWithoutAWait) {
  using namespace std::string_literals;
  const std::string old = samples::BuildLastCallerFile(1);
  mem.fs.AddFile("C:\\FD\\LASTCALL.FD", old);
  mem.console.keyboard = false;
  Start("D:\\ZFAX -H -L");
  FileHandle history = kNoHandle;
  ASSERT_EQ(mem.fs.Open("C:\\FD\\LASTCALL.FD", dos::kModeReadWriteDenyWrite, &history), dos::kOk);
  state().inbound_history.handle = history;
  state().inbound_history.path = "FD\\LASTCALL.FD\0\\INBOUND.HIS"s;
  RunOutcome end = Run([&](RunState& s) { UpdateEntry(s, "FD\\LASTCALL.FD\0\\"s, "FD"); });
  EXPECT_FALSE(end.ended);
  EXPECT_TRUE(state().MailerFileRefused);
  EXPECT_EQ(mem.sys.sleeps, 0);
  EXPECT_EQ(mem.console.output, "");
  ASSERT_EQ(mem.console.diagnostics.size(), 1u);
  EXPECT_NE(mem.console.diagnostics[0].second.find("is the inbound history file itself"), std::string::npos)
      << mem.console.diagnostics[0].second;
  mem.fs.Close(history);
  EXPECT_EQ(Bytes("C:\\FD\\LASTCALL.FD"), old);
}

TEST_F(LastCallerEntry, AMissingFileIsGivenUpWithItsLineAndMarksTheRun) {
  mem.fs.AddDir("C:\\FD");
  Start("D:\\ZFAX -L");
  RunOutcome end = Run([&](RunState&) { UpdateEntry(state(), "C:\\FD\\", "FD"); });
  EXPECT_FALSE(end.ended);  // the netmail is still written
  EXPECT_TRUE(state().MailerFileRefused);  // and the run ends with exit code 1
  EXPECT_EQ(mem.console.output, "\xFE C:\\FD\\LASTCALL.FD not found\n");
  EXPECT_FALSE(mem.fs.Exists("C:\\FD\\LASTCALL.FD"));
}

TEST_F(LastCallerEntry, AWriteThatFailsIsError101AndTheFileKeepsItsSize) {
  std::string old = samples::BuildLastCallerFile(2);
  mem.fs.AddFile("C:\\FD\\LASTCALL.FD", old);
  mem.fs.FailNth(MemoryFileSystem::Op::kWrite, "LASTCALL", 1, dos::kDiskWrite);
  Start("D:\\ZFAX -L");
  RunOutcome end = Run([&](RunState&) { UpdateEntry(state(), "C:\\FD\\", "FD"); });
  EXPECT_EQ(end.exit_code, 101);
  EXPECT_TRUE(end.runtime_error);
  EXPECT_EQ(Bytes("C:\\FD\\LASTCALL.FD"), old);
}

TEST_F(LastCallerEntry, ARewriteInPlaceSucceedsOnAFullDiskAndNeverExtendsTheFile) {
  // Rewriting bytes the file already holds needs no new room on the disk.
  std::string old = samples::BuildLastCallerFile(1);
  mem.fs.AddFile("C:\\FD\\LASTCALL.FD", old);
  mem.fs.disk_free = 0;
  Start("D:\\ZFAX -L");
  UpdateEntry(state(), "C:\\FD\\", "FD");
  std::string after = Bytes("C:\\FD\\LASTCALL.FD");
  ASSERT_EQ(after.size(), 224u);
  EXPECT_NE(after.substr(0, 84), old.substr(0, 84));
  EXPECT_EQ(after.substr(84), old.substr(84));
}

}  // namespace
}  // namespace fc::testing
