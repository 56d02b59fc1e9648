#include "support/checked_io.h"

#include <gtest/gtest.h>

#include "platform/memory_file_system.h"
#include "platform/run_end.h"

namespace fc {
namespace {

int RuntimeErrorOfWrite(MemoryFileSystem& fs) {
  FileHandle h = kNoHandle;
  EXPECT_EQ(fs.Create("C:\\OUT.TXT", dos::kModeCreate, &h), dos::kOk);
  try {
    WriteAll(fs, h, "twelve bytes");
  } catch (const RunEnd& end) {
    EXPECT_TRUE(end.runtime_error);
    return end.code;
  }
  return 0;
}

TEST(WriteAll, AWriteThatStoresLessIsADiskWriteError) {
  MemoryFileSystem fs;
  fs.disk_free = 5;
  EXPECT_EQ(RuntimeErrorOfWrite(fs), 101);
}

TEST(WriteAll, ARefusedWriteKeepsItsOwnErrorCode) {
  MemoryFileSystem fs;
  fs.FailNth(MemoryFileSystem::Op::kWrite, "OUT.TXT", 1, dos::kAccessDenied);
  EXPECT_EQ(RuntimeErrorOfWrite(fs), 5);
}

TEST(AppendAllOrNothing, AFailedAppendLeavesTheFileAsItWas) {
  for (DosError fault : {dos::kDiskWrite, dos::kAccessDenied}) {
    MemoryFileSystem fs;
    fs.AddFile("C:\\LOG.DAT", "old records");
    if (fault == dos::kDiskWrite) fs.disk_free = 4;
    else fs.FailNth(MemoryFileSystem::Op::kWrite, "LOG.DAT", 1, fault);
    FileHandle h = kNoHandle;
    ASSERT_EQ(fs.Open("C:\\LOG.DAT", dos::kModeReadWriteDenyWrite, &h), dos::kOk);
    try {
      AppendAllOrNothing(fs, h, 11, "a new record");
      ADD_FAILURE() << "the append did not end the run";
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.code, fault);
    }
    EXPECT_EQ(fs.FileBytes("C:\\LOG.DAT"), "old records");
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
  MemoryFileSystem fs;
  EXPECT_EQ(RuntimeErrorOfWrite(fs), 0);
  EXPECT_EQ(fs.FileBytes("C:\\OUT.TXT"), "twelve bytes");
}

// The run-time error line names the place that met the error: two places
// that call the same helper give two addresses, one place always the same.
template <typename F>
const void* AddressOfEnd(F f) {
  try {
    f();
  } catch (const RunEnd& end) {
    EXPECT_TRUE(end.runtime_error);
    return end.address;
  }
  ADD_FAILURE() << "no run-time error";
  return nullptr;
}

[[gnu::noinline]] const void* RefusedHere() { return AddressOfEnd([] { CheckIo(dos::kAccessDenied); }); }
[[gnu::noinline]] const void* RefusedThere() { return AddressOfEnd([] { CheckIo(dos::kAccessDenied); }); }

[[gnu::noinline]] const void* ShortReadHere(MemoryFileSystem& fs, FileHandle h) {
  return AddressOfEnd([&] { ReadExact(fs, h, 100); });
}
[[gnu::noinline]] const void* ShortReadThere(MemoryFileSystem& fs, FileHandle h) {
  return AddressOfEnd([&] { ReadExact(fs, h, 100); });
}

TEST(CheckIo, TheErrorNamesTheCallerOfTheHelperNotTheHelper) {
  const void* here = RefusedHere();
  EXPECT_NE(here, nullptr);
  EXPECT_NE(here, RefusedThere());
  EXPECT_EQ(here, RefusedHere());

  MemoryFileSystem fs;
  fs.AddFile("C:\\SHORT.DAT", "ten bytes!");
  FileHandle h = kNoHandle;
  ASSERT_EQ(fs.Open("C:\\SHORT.DAT", dos::kModeReadDenyNone, &h), dos::kOk);
  const void* read_here = ShortReadHere(fs, h);
  EXPECT_NE(read_here, nullptr);
  EXPECT_NE(read_here, ShortReadThere(fs, h));
  EXPECT_NE(read_here, here);
}

TEST(CheckIo, ASharingRefusalShowsAs5) {
  try {
    CheckIo(dos::kSharingViolation);
    ADD_FAILURE() << "no run-time error";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.code, 5);
  }
}

}  // namespace
}  // namespace fc
