#include "support/checked_io.h"

#include <gtest/gtest.h>

#include "platform/memory_file_system.h"
#include "platform/run_end.h"

namespace fc {
namespace {

int RuntimeErrorOfWrite(MemoryFileSystem& fs) {
  FileHandle h = kNoHandle;
  EXPECT_EQ(fs.Create("C:\\OUT.TXT", &h), dos::kOk);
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

TEST(WriteAll, AWholeWriteEndsNothing) {
  MemoryFileSystem fs;
  EXPECT_EQ(RuntimeErrorOfWrite(fs), 0);
  EXPECT_EQ(fs.FileBytes("C:\\OUT.TXT"), "twelve bytes");
}

}  // namespace
}  // namespace fc
