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

}  // namespace
}  // namespace fc
