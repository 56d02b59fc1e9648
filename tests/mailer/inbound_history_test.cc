#include "mailer/inbound_history.h"

#include "received_fax.h"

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

TEST_F(InboundHistoryEntry, AnEmptyHistoryGetsTheEntryAsItsFirstRecord) {
  mem.fs.AddFile("C:\\FD\\INBOUND.HIS", "");
  Start("D:\\ZFAX -H");
  AddInboundHistoryEntry(state(), "C:\\FD\\");
  ASSERT_EQ(ExpectedEntry().size(), 102u);
  EXPECT_EQ(Bytes("C:\\FD\\INBOUND.HIS"), ExpectedEntry());
  EXPECT_EQ(mem.console.output, "\xFE Writing INBOUND.HIS\n");
  EXPECT_EQ(mem.fs.OpenHandleCount(), 0u);
}

TEST_F(InboundHistoryEntry, TheEntryGoesBehindTheLastWholeRecordReplacingATornOne) {
  std::string old(250, 'x');
  mem.fs.AddFile("C:\\FD\\INBOUND.HIS", old);
  Start("D:\\ZFAX -H");
  AddInboundHistoryEntry(state(), "C:\\FD");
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
  AddInboundHistoryEntry(state(), Padded("C:\\FD", 71));  // NUL padding as read from the setup
  EXPECT_EQ(Bytes("C:\\FD\\INB7.HIS"), ExpectedEntry(7));
  EXPECT_EQ(Bytes("C:\\FD\\INBOUND.HIS"), "");
  EXPECT_EQ(mem.console.output, "\xFE Writing INB7.HIS\n");
}

TEST_F(InboundHistoryEntry, ALongFaxNameIsCutToThirtyCharactersAndLosesItsBracket) {
  mem.fs.AddFile("INBOUND.HIS", "");  // an empty history path: the current directory
  Start("D:\\ZFAX -H");
  state().record.logbuf_fname = Padded("RECEIVEDFAXNUMBER0001.FAX", 129);
  Received();
  AddInboundHistoryEntry(state(), "");
  std::string entry = Bytes("C:\\INBOUND.HIS");
  ASSERT_EQ(entry.size(), 102u);
  EXPECT_EQ(entry.substr(20, 31), "\x1E" "Remote Fax [Receivedfaxnumber0");
}

TEST_F(InboundHistoryEntry, AMissingHistoryEndsTheRunWithExitCodeOneAndCreatesNothing) {
  mem.fs.AddDir("C:\\FD");
  Start("D:\\ZFAX -H");
  RunOutcome end = Run([&](RunState&) { AddInboundHistoryEntry(state(), "c:\\fd\\"); });
  EXPECT_EQ(end.exit_code, 1);
  EXPECT_FALSE(end.runtime_error);
  EXPECT_EQ(mem.console.output, "\xFE C:\\FD\\INBOUND.HIS not found\n");
  EXPECT_TRUE(mem.fs.List("C:\\FD").empty());
}

TEST_F(InboundHistoryEntry, AFullDiskIsError101AndLeavesTheOldRecordsAsTheyWere) {
  std::string old(204, 'r');
  mem.fs.AddFile("C:\\FD\\INBOUND.HIS", old);
  mem.fs.disk_free = 40;
  Start("D:\\ZFAX -H");
  RunOutcome end = Run([&](RunState&) { AddInboundHistoryEntry(state(), "C:\\FD\\"); });
  EXPECT_EQ(end.exit_code, 101);
  EXPECT_TRUE(end.runtime_error);
  std::string after = Bytes("C:\\FD\\INBOUND.HIS");
  EXPECT_EQ(after, old);  // the part of the new record that fitted is taken back

  // The next run's append, with room again, replaces the torn record.
  MailerRun run;
  run.mem.fs.AddFile("C:\\FD\\INBOUND.HIS", after);
  run.Start("D:\\ZFAX -H");
  AddInboundHistoryEntry(run.state(), "C:\\FD\\");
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
    RunOutcome end = run.Run([](RunState& s) { AddInboundHistoryEntry(s, "C:\\FD\\"); });
    EXPECT_EQ(end.exit_code, error);
    EXPECT_EQ(end.error_number, error);
    EXPECT_EQ(run.Bytes("C:\\FD\\INBOUND.HIS").substr(0, 102), std::string(102, 'o'));
  }
}

}  // namespace
}  // namespace fc::testing
