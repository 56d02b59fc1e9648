#include "driver/file_helpers.h"

#include <gtest/gtest.h>

#include "driver/run_state.h"
#include "platform/memory_platform.h"
#include "platform/run_end.h"

namespace fc {
namespace {

TEST(FileExists, FindsEveryKindOfEntry) {
  MemoryPlatform mem;
  mem.fs.AddDir("D:\\ZFAX\\INFAX");
  mem.fs.AddFile("D:\\ZFAX\\ZFAXIN.LOG", "x", dos::kAttrHidden);
  mem.fs.AddFile("D:\\ZFAX\\SYS.DAT", "x", dos::kAttrSystem | dos::kAttrReadOnly);
  RunState state(mem.platform());
  EXPECT_TRUE(FileExists(state, "D:\\ZFAX\\INFAX"));
  EXPECT_TRUE(FileExists(state, "D:\\ZFAX\\ZFAXIN.LOG"));
  EXPECT_TRUE(FileExists(state, "d:\\zfax\\sys.dat"));
  EXPECT_TRUE(FileExists(state, "D:\\ZFAX\\*.LOG"));
  EXPECT_FALSE(FileExists(state, "D:\\ZFAX\\ZFAX.CFG"));
  DosError error = 0;
  EXPECT_FALSE(FileExists(state, "D:\\NOWHERE\\ZFAX.CFG", &error));
  EXPECT_EQ(error, dos::kPathNotFound);
}

// The test takes the whole name, as the open that follows it does: a
// shorter name would stand for another file.
TEST(FileExists, TestsTheWholePathNotItsFirst79Characters) {
  MemoryPlatform mem;
  Text dir = "D:\\" + Text(71, 'A');
  mem.fs.AddFile(dir + "\\ZFAX", "another file: the first 79 characters of the log's path");
  mem.fs.AddFile(dir + "\\ZFAXIN.LOG", "x");
  RunState state(mem.platform());
  ASSERT_EQ(Text(dir + "\\ZFAXIN.LOG").substr(0, 79), dir + "\\ZFAX");
  EXPECT_TRUE(FileExists(state, dir + "\\ZFAXIN.LOG"));
  EXPECT_FALSE(FileExists(state, dir + "\\ZFAXIN.LOGX"));
  mem.fs.AddFile("D:\\" + Text(67, 'B') + "\\ZFAX.CFG", "x");
  EXPECT_FALSE(FileExists(state, "D:\\" + Text(67, 'B') + "\\ZFAX.CFG\\BEYOND"));
}

TEST(AllocZeroed, GivesAZeroedBlockOrRuntimeError203) {
  MemoryPlatform mem;
  RunState state(mem.platform());
  std::vector<uint8_t> block{1, 2, 3};
  AllocZeroed(state, block, 5);
  EXPECT_EQ(block, std::vector<uint8_t>(5, 0));
  AllocZeroed(state, block, 0);
  EXPECT_TRUE(block.empty());
  mem.sys.heap_free = 100;
  try {
    AllocZeroed(state, block, 101);
    FAIL() << "no run-time error";
  } catch (const RunEnd& e) {
    EXPECT_TRUE(e.runtime_error);
    EXPECT_EQ(e.code, 203);
  }
}

}  // namespace
}  // namespace fc
