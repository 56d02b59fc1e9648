#include "driver/file_helpers.h"

#include <gtest/gtest.h>

#include "platform/memory/platform.h"
#include "testing/program_fixture.h"

namespace fc {
namespace {

TEST(FileExists, FindsEveryKindOfEntry) {
  MemoryPlatform mem;
  mem.fs.AddDir("D:\\ZFAX\\INFAX");
  mem.fs.AddFile("D:\\ZFAX\\ZFAXIN.LOG", "x", dos::kAttrHidden);
  mem.fs.AddFile("D:\\ZFAX\\SYS.DAT", "x", dos::kAttrSystem | dos::kAttrReadOnly);
  EXPECT_TRUE(FileExists(mem.fs, "D:\\ZFAX\\INFAX"));
  EXPECT_TRUE(FileExists(mem.fs, "D:\\ZFAX\\ZFAXIN.LOG"));
  EXPECT_TRUE(FileExists(mem.fs, "d:\\zfax\\sys.dat"));
  EXPECT_TRUE(FileExists(mem.fs, "D:\\ZFAX\\*.LOG"));
  EXPECT_FALSE(FileExists(mem.fs, "D:\\ZFAX\\ZFAX.CFG"));
  DosError error = 0;
  EXPECT_FALSE(FileExists(mem.fs, "D:\\NOWHERE\\ZFAX.CFG", &error));
  EXPECT_EQ(error, dos::kPathNotFound);
}

// The test takes the whole name, as the open that follows it does: a
// shorter name would stand for another file.
TEST(FileExists, TestsTheWholePathNotItsFirst79Characters) {
  MemoryPlatform mem;
  Text dir = "D:\\" + Text(71, 'A');
  mem.fs.AddFile(dir + "\\ZFAX", "another file: the first 79 characters of the log's path");
  mem.fs.AddFile(dir + "\\ZFAXIN.LOG", "x");
  ASSERT_EQ(Text(dir + "\\ZFAXIN.LOG").substr(0, 79), dir + "\\ZFAX");
  EXPECT_TRUE(FileExists(mem.fs, dir + "\\ZFAXIN.LOG"));
  EXPECT_FALSE(FileExists(mem.fs, dir + "\\ZFAXIN.LOGX"));
  mem.fs.AddFile("D:\\" + Text(67, 'B') + "\\ZFAX.CFG", "x");
  EXPECT_FALSE(FileExists(mem.fs, "D:\\" + Text(67, 'B') + "\\ZFAX.CFG\\BEYOND"));
}

TEST(AllocZeroed, GivesAZeroedBlockOrRuntimeError203) {
  testing::ProgramFixture run;
  MemoryPlatform& mem = run.mem;
  std::vector<uint8_t> block{1, 2, 3};
  AllocZeroed(mem.sys, block, 5);
  EXPECT_EQ(block, std::vector<uint8_t>(5, 0));
  AllocZeroed(mem.sys, block, 0);
  EXPECT_TRUE(block.empty());
  mem.sys.heap_free = 100;
  testing::RunOutcome end = run.Run([&](RunState&) { AllocZeroed(mem.sys, block, 101); });
  EXPECT_TRUE(end.runtime_error);
  EXPECT_EQ(end.error_number, 203);
  EXPECT_EQ(end.exit_code, 203);
}

}  // namespace
}  // namespace fc
