#include "mailer/inbound_history.h"

#include "received_fax.h"
#include "testing/memory_decorator.h"

namespace fc::testing {
namespace {

// The record of the fixture's fax, spelled out byte by byte: the golden
// record, without the program's own offset constants that the fixtures
// share, so that a wrong constant cannot hide behind itself.
std::string ExpectedEntry(uint8_t task = 0) {
  std::string e;
  e += std::string("\xCA\x07", 2);  // 1994
  e += std::string("\x06\x00", 2);
  e += std::string("\x0F\x00", 2);
  e += std::string("\x0C\x00", 2);
  e += std::string("\x1E\x00", 2);
  e += std::string(10, '\0');
  e += "\x19" "Remote Fax [Fax00012.Fax]" + std::string(30 - 25, '\0');
  e += "\x0E" "+49 40 1234567" + std::string(37 - 14, '\0');
  e += static_cast<char>(task);
  e += std::string("\x7D\x00", 2);          // 2:05 is 125 seconds
  e += std::string("\x55\xBC\x00\x00", 4);  // 48213
  e += std::string(4, '\0');
  e += std::string("\x03\x00", 2);
  return e;
}

class InboundHistoryEntry : public MailerTest {};

// The entry is a function of the fax and the task alone.
TEST_F(InboundHistoryEntry, IsBuiltFromTheReceivedFaxAndTheTaskByte) {
  const ReceivedFax& fax = Start("D:\\ZFAX -H").fax;
  EXPECT_EQ(BuildInboundHistoryEntry(fax, 0), ExpectedEntry(0));
  EXPECT_EQ(BuildInboundHistoryEntry(fax, 7), ExpectedEntry(7));
}

// The entry as a run makes it: shown and held while the fax is announced,
// appended when the run lets go of the file.
void AddEntry(RunState& state, std::string_view history_path) {
  AddInboundHistoryEntry(state, history_path);
  LetGoOfInboundHistory(state);
}

TEST_F(InboundHistoryEntry, AnEmptyHistoryGetsTheEntryAsItsFirstRecord) {
  mem.fs.AddFile("C:\\FD\\INBOUND.HIS", "");
  Start("D:\\ZFAX -H");
  AddEntry(state(), "C:\\FD\\");
  ASSERT_EQ(ExpectedEntry().size(), 102u);
  EXPECT_EQ(Bytes("C:\\FD\\INBOUND.HIS"), ExpectedEntry());
  EXPECT_EQ(mem.console.output, "\xFE Writing INBOUND.HIS\n");
  EXPECT_EQ(mem.fs.OpenHandleCount(), 0u);
}

TEST_F(InboundHistoryEntry, TheEntryGoesBehindTheLastWholeRecordReplacingATornOne) {
  std::string old(250, 'x');
  mem.fs.AddFile("C:\\FD\\INBOUND.HIS", old);
  Start("D:\\ZFAX -H");
  AddEntry(state(), "C:\\FD");
  std::string after = Bytes("C:\\FD\\INBOUND.HIS");
  ASSERT_EQ(after.size(), 306u);
  EXPECT_EQ(after.substr(0, 204), old.substr(0, 204));
  EXPECT_EQ(after.substr(204), ExpectedEntry());
}

TEST_F(InboundHistoryEntry, UnderATaskTheFileAndTheTaskByteCarryTheTaskNumber) {
  mem.fs.AddFile("C:\\FD\\INB7.HIS", "");
  mem.fs.AddFile("C:\\FD\\INBOUND.HIS", "");
  Start("D:\\ZFAX -H");
  SetTask(7);
  AddEntry(state(), Padded("C:\\FD", 71));  // NUL padding as read from the setup
  EXPECT_EQ(Bytes("C:\\FD\\INB7.HIS"), ExpectedEntry(7));
  EXPECT_EQ(Bytes("C:\\FD\\INBOUND.HIS"), "");
  EXPECT_EQ(mem.console.output, "\xFE Writing INB7.HIS\n");
}

TEST_F(InboundHistoryEntry, ALongFaxNameIsCutToThirtyCharactersAndLosesItsBracket) {
  mem.fs.AddFile("INBOUND.HIS", "");  // an empty history path: the current directory
  Start("D:\\ZFAX -H");
  state().record.logbuf_fname = Padded("RECEIVEDFAXNUMBER0001.FAX", 129);
  Received();
  AddEntry(state(), "");
  std::string entry = Bytes("C:\\INBOUND.HIS");
  ASSERT_EQ(entry.size(), 102u);
  EXPECT_EQ(entry.substr(20, 31), "\x1E" "Remote Fax [Receivedfaxnumber0");
}

TEST_F(InboundHistoryEntry, AMissingHistoryIsGivenUpWithItsLineMarksTheRunAndCreatesNothing) {
  mem.fs.AddDir("C:\\FD");
  Start("D:\\ZFAX -H");
  RunOutcome end = Run([&](RunState&) { AddEntry(state(), "c:\\fd\\"); });
  EXPECT_FALSE(end.ended);  // the run goes on to the last caller and the netmail
  EXPECT_TRUE(state().MailerFileRefused);  // and ends with exit code 1
  EXPECT_EQ(mem.console.output, "\xFE C:\\FD\\INBOUND.HIS not found\n");
  ASSERT_EQ(mem.console.diagnostics.size(), 2u);
  EXPECT_NE(mem.console.diagnostics[0].second.find("C:\\FD\\INBOUND.HIS cannot be opened: "), std::string::npos);
  // How to make it, in the words of the DOS prompt.
  EXPECT_EQ(mem.console.diagnostics[1].second,
            "make it with ECHO.>C:\\FD\\INBOUND.HIS so that each fax is entered, and announced only once");
  EXPECT_TRUE(mem.fs.List("C:\\FD").empty());
}

// An entry that would take the file to 4 GiB is refused like an unusable
// file: no line, no byte written, the run marked to end with exit code 1.
// The file system tells a size of the memory file's bytes plus `extra`.
class SizeAddingFileSystem : public MemoryDecorator {
 public:
  using MemoryDecorator::MemoryDecorator;
  int64_t extra = 0;
  DosError DoSize(FileHandle h, int64_t* size) override {
    DosError e = inner_.Size(h, size);
    *size += extra;
    return e;
  }
};

TEST_F(InboundHistoryEntry, AnEntryThatWouldTakeTheFileTo4GiBIsGivenUp) {
  constexpr int64_t kLastWholeRecordEnd = (int64_t{1} << 32) - 52;  // 4 GiB - 52, 42107522 records
  static_assert(kLastWholeRecordEnd % 102 == 0 && kLastWholeRecordEnd + 102 > int64_t{1} << 32);
  struct Case {
    int64_t size;  // the size the history tells
    bool taken;
  };
  const Case cases[] = {
      {kLastWholeRecordEnd - 1, true},       // a torn record replaced: the entry ends 52 bytes below 4 GiB
      {kLastWholeRecordEnd, false},          // the entry would end at 4 GiB + 50
      {(int64_t{1} << 32) - 50, false},      // a file that runs so far pushed to 4 GiB + 50
  };
  for (const Case& c : cases) {
    MailerRun run;
    run.mem.fs.AddFile("C:\\FD\\INBOUND.HIS", std::string(204, 'o'));
    SizeAddingFileSystem fs(run.mem.fs);
    fs.extra = c.size - 204;
    run.UseFileSystem(fs);
    run.Start("D:\\ZFAX -H");
    AddInboundHistoryEntry(run.state(), "C:\\FD\\");
    EXPECT_EQ(run.state().MailerFileRefused, !c.taken) << c.size;
    EXPECT_EQ(run.mem.console.output, c.taken ? "\xFE Writing INBOUND.HIS\n" : "") << c.size;
    ASSERT_EQ(run.mem.console.diagnostics.size(), c.taken ? 0u : 1u) << c.size;
    if (c.taken) {
      EXPECT_EQ(run.state().inbound_history.at, kLastWholeRecordEnd - 102) << c.size;
      run.state().exit_chain.RunAll();  // a run that ends here closes it unwritten
    } else {
      EXPECT_NE(run.mem.console.diagnostics[0].second.find("C:\\FD\\INBOUND.HIS would grow to 4 GiB"),
                std::string::npos);
    }
    EXPECT_EQ(run.Bytes("C:\\FD\\INBOUND.HIS"), std::string(204, 'o')) << c.size;
    EXPECT_EQ(run.mem.fs.OpenHandleCount(), 0u) << c.size;
  }
}

// Until the fax is announced the entry waits: a run that ends before
// (a failed netmail, a break) leaves the history as it found it, and the
// run after it enters the fax once.
TEST_F(InboundHistoryEntry, ARunThatEndsBeforeItLetsGoLeavesNoEntry) {
  mem.fs.AddFile("C:\\FD\\INBOUND.HIS", std::string(102, 'o'));
  Start("D:\\ZFAX -H");
  RunOutcome end = Run([&](RunState& s) {
    AddInboundHistoryEntry(s, "C:\\FD\\");
    RaiseRuntimeError(dos::kDiskWrite);  // the netmail's disk full
  });
  EXPECT_EQ(end.exit_code, 101);
  EXPECT_EQ(mem.console.output, "\xFE Writing INBOUND.HIS\n");
  EXPECT_EQ(Bytes("C:\\FD\\INBOUND.HIS"), std::string(102, 'o'));
  EXPECT_EQ(mem.fs.OpenHandleCount(), 0u);
}

TEST_F(InboundHistoryEntry, AFullDiskIsError101AndLeavesTheOldRecordsAsTheyWere) {
  std::string old(204, 'r');
  mem.fs.AddFile("C:\\FD\\INBOUND.HIS", old);
  mem.fs.disk_free = 40;
  Start("D:\\ZFAX -H");
  RunOutcome end = Run([&](RunState&) { AddEntry(state(), "C:\\FD\\"); });
  EXPECT_EQ(end.exit_code, 101);
  EXPECT_TRUE(end.runtime_error);
  std::string after = Bytes("C:\\FD\\INBOUND.HIS");
  EXPECT_EQ(after, old);  // the part of the new record that fitted is taken back

  // The next run's append, with room again, replaces the torn record.
  MailerRun run;
  run.mem.fs.AddFile("C:\\FD\\INBOUND.HIS", after);
  run.Start("D:\\ZFAX -H");
  AddEntry(run.state(), "C:\\FD\\");
  EXPECT_EQ(run.Bytes("C:\\FD\\INBOUND.HIS"), old + ExpectedEntry());
}

TEST_F(InboundHistoryEntry, FailuresOfTheFileOperationsAreRunTimeErrorsOfTheirCode) {
  const std::pair<MemoryFileSystem::Op, DosError> faults[] = {
      {MemoryFileSystem::Op::kOpen, 4},
      {MemoryFileSystem::Op::kSize, 6},
      {MemoryFileSystem::Op::kSeek, 6},
      {MemoryFileSystem::Op::kWrite, 101},
      {MemoryFileSystem::Op::kClose, 6},
  };
  for (auto [op, error] : faults) {
    MailerRun run;
    run.mem.fs.AddFile("C:\\FD\\INBOUND.HIS", std::string(102, 'o'));
    run.mem.fs.FailNth(op, "INBOUND.HIS", 1, error);
    run.Start("D:\\ZFAX");
    RunOutcome end = run.Run([](RunState& s) { AddEntry(s, "C:\\FD\\"); });
    EXPECT_EQ(end.exit_code, error);
    EXPECT_EQ(end.error_number, error);
    EXPECT_EQ(run.Bytes("C:\\FD\\INBOUND.HIS").substr(0, 102), std::string(102, 'o'));
  }
}

}  // namespace
}  // namespace fc::testing
