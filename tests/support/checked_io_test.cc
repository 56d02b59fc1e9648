#include "support/checked_io.h"

#include <gtest/gtest.h>

#include <functional>

#include "testing/program_fixture.h"

namespace fc {
namespace {

using testing::ProgramFixture;
using testing::RunOutcome;

// Twelve bytes written to a new file as a run; how that run ended.
RunOutcome WriteTwelveBytes(ProgramFixture& p) {
  FileHandle h = kNoHandle;
  EXPECT_EQ(p.mem.fs.Create("C:\\OUT.TXT", dos::kModeCreate, &h), dos::kOk);
  return p.Run([&](RunState& s) { WriteAll(s.os.fs, h, "twelve bytes"); });
}

TEST(WriteAll, AWriteThatStoresLessIsADiskWriteError) {
  ProgramFixture p;
  p.mem.fs.disk_free = 5;
  RunOutcome end = WriteTwelveBytes(p);
  EXPECT_TRUE(end.runtime_error);
  EXPECT_EQ(end.error_number, 101);
  EXPECT_EQ(end.exit_code, 101);
}

TEST(WriteAll, ARefusedWriteKeepsItsOwnErrorCode) {
  ProgramFixture p;
  p.mem.fs.FailNth(MemoryFileSystem::Op::kWrite, "OUT.TXT", 1, dos::kAccessDenied);
  RunOutcome end = WriteTwelveBytes(p);
  EXPECT_TRUE(end.runtime_error);
  EXPECT_EQ(end.error_number, 5);
}

TEST(AppendAllOrNothing, AFailedAppendLeavesTheFileAsItWas) {
  for (DosError fault : {dos::kDiskWrite, dos::kAccessDenied}) {
    ProgramFixture p;
    p.mem.fs.AddFile("C:\\LOG.DAT", "old records");
    if (fault == dos::kDiskWrite) p.mem.fs.disk_free = 4;
    else p.mem.fs.FailNth(MemoryFileSystem::Op::kWrite, "LOG.DAT", 1, fault);
    FileHandle h = kNoHandle;
    ASSERT_EQ(p.mem.fs.Open("C:\\LOG.DAT", dos::kModeReadWriteDenyWrite, &h), dos::kOk);
    RunOutcome end = p.Run([&](RunState& s) { AppendAllOrNothing(s.os.fs, h, 11, "a new record"); });
    EXPECT_TRUE(end.ended) << "the append did not end the run";
    EXPECT_TRUE(end.runtime_error) << fault;
    EXPECT_EQ(end.error_number, fault);
    EXPECT_EQ(p.Bytes("C:\\LOG.DAT"), "old records");
  }
}

// A write that fails and a take-back that fails too: the run ends with the
// take-back's error, which says the file may keep a part of the bytes.
TEST(AppendAllOrNothing, ATakeBackThatFailsEndsTheRunWithItsOwnError) {
  using Op = MemoryFileSystem::Op;
  for (Op step : {Op::kSeek, Op::kTruncate}) {
    ProgramFixture p;
    p.mem.fs.AddFile("C:\\LOG.DAT", "old records");
    p.mem.fs.disk_free = 4;
    // The append's own seek is the first; the take-back's the second.
    p.mem.fs.FailNth(step, "LOG.DAT", step == Op::kSeek ? 2 : 1, dos::kInvalidHandle);
    FileHandle h = kNoHandle;
    ASSERT_EQ(p.mem.fs.Open("C:\\LOG.DAT", dos::kModeReadWriteDenyWrite, &h), dos::kOk);
    RunOutcome end = p.Run([&](RunState& s) { AppendAllOrNothing(s.os.fs, h, 11, "a new record"); });
    EXPECT_TRUE(end.runtime_error) << static_cast<int>(step);
    EXPECT_EQ(end.error_number, dos::kInvalidHandle) << static_cast<int>(step);
  }
}

TEST(AppendAllOrNothing, AnAppendThatFitsGoesBehindTheGivenPlace) {
  MemoryFileSystem fs;
  fs.AddFile("C:\\LOG.DAT", "old records+torn");
  FileHandle h = kNoHandle;
  ASSERT_EQ(fs.Open("C:\\LOG.DAT", dos::kModeReadWriteDenyWrite, &h), dos::kOk);
  AppendAllOrNothing(fs, h, 11, "+new record+");
  EXPECT_EQ(fs.FileBytes("C:\\LOG.DAT"), "old records+new record+");
}

TEST(WriteAll, AWholeWriteEndsNothing) {
  ProgramFixture p;
  EXPECT_FALSE(WriteTwelveBytes(p).ended);
  EXPECT_EQ(p.Bytes("C:\\OUT.TXT"), "twelve bytes");
}

// The run-time error line names the place that met the error: two places
// that call the same helper give two addresses, one place always the same.
// Each piece goes on after its call (to note that the run went on), so the
// call is no tail call and its return address lies in the piece.
const void* AddressOfEnd(ProgramFixture& p, const std::function<void(RunState&)>& piece) {
  RunOutcome end = p.Run(piece);
  EXPECT_TRUE(end.runtime_error) << "no run-time error";
  return end.address;
}

[[gnu::noinline]] const void* RefusedHere() {
  ProgramFixture p;
  return AddressOfEnd(p, [](RunState&) {
    CheckIo(FileStatus(dos::kAccessDenied));
    ADD_FAILURE() << "the run went on";
  });
}
[[gnu::noinline]] const void* RefusedThere() {
  ProgramFixture p;
  return AddressOfEnd(p, [](RunState&) {
    CheckIo(FileStatus(dos::kAccessDenied));
    ADD_FAILURE() << "the run went on";
  });
}

// A fixture with a ten-byte file open for reading.
struct ShortFile : ProgramFixture {
  FileHandle h = kNoHandle;
  ShortFile() {
    mem.fs.AddFile("C:\\SHORT.DAT", "ten bytes!");
    EXPECT_EQ(mem.fs.Open("C:\\SHORT.DAT", dos::kModeReadDenyNone, &h), dos::kOk);
  }
};

[[gnu::noinline]] const void* ShortReadHere() {
  ShortFile f;
  return AddressOfEnd(f, [&](RunState& s) {
    ReadExact(s.os.fs, f.h, 100);
    ADD_FAILURE() << "the run went on";
  });
}
[[gnu::noinline]] const void* ShortReadThere() {
  ShortFile f;
  return AddressOfEnd(f, [&](RunState& s) {
    ReadExact(s.os.fs, f.h, 100);
    ADD_FAILURE() << "the run went on";
  });
}

TEST(CheckIo, TheErrorNamesTheCallerOfTheHelperNotTheHelper) {
  const void* here = RefusedHere();
  EXPECT_NE(here, nullptr);
  EXPECT_NE(here, RefusedThere());
  EXPECT_EQ(here, RefusedHere());

  const void* read_here = ShortReadHere();
  EXPECT_NE(read_here, nullptr);
  EXPECT_NE(read_here, ShortReadThere());
  EXPECT_NE(read_here, here);
}

TEST(CheckIo, ASharingRefusalShowsAs5) {
  ProgramFixture p;
  RunOutcome end = p.Run([](RunState&) { CheckIo(FileStatus(dos::kSharingViolation)); });
  EXPECT_TRUE(end.runtime_error) << "no run-time error";
  EXPECT_EQ(end.error_number, 5);
  EXPECT_EQ(end.exit_code, 5);
}

}  // namespace
}  // namespace fc
