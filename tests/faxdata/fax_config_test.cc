#include "faxdata/fax_config.h"

#include <gtest/gtest.h>

#include "driver/text.h"
#include "fax_files.h"
#include "testing/program_fixture.h"

namespace fc {
namespace {

using samples::BuildFaxConfig;

// The configuration reader run with a command tail.
struct ConfigReader : testing::ProgramFixture {
  testing::RunOutcome end;

  void Run(const std::string& tail = "D:\\ZFAX") {
    mem.sys.command_tail = tail;
    end = ProgramFixture::Run(ReadFaxConfig);
  }
};

TEST(FaxConfig, Version310IsReadWholeAndGivesTheFaxDirectory) {
  ConfigReader r;
  r.mem.fs.AddFile("D:\\ZFAX\\ZFAX.CFG", BuildFaxConfig(0x0310, "D:\\ZFAX") + "more");
  r.Run("d:\\zfax\\ -H");
  ASSERT_FALSE(r.end.ended);
  EXPECT_EQ(r.state().config.ConfigVersion, 0x0310);
  EXPECT_EQ(r.state().config.FaxDirectory, "D:\\ZFAX" + std::string(63, '\0'));
  EXPECT_EQ(r.Lines(), std::vector<std::string>{"\xFE Reading ZFAX 3.16 config"});
  EXPECT_EQ(r.mem.fs.OpenHandleCount(), 0u);
}

// The golden record: written byte by byte at the offsets the fax software
// uses, without the program's own offset constants that the fixtures
// share, so that a wrong constant cannot hide behind itself.
TEST(FaxConfig, AGoldenRecordGivesItsVersionAndItsDirectory) {
  std::string cfg(1268, '\x5A');
  cfg[0] = '\x10';  // version 0x0310, low byte first
  cfg[1] = '\x03';
  const std::string dir = "E:\\FAXES";
  cfg.replace(3, 70, 70, '\0');
  cfg.replace(3, dir.size(), dir);
  ConfigReader r;
  r.mem.fs.AddFile("D:\\ZFAX\\ZFAX.CFG", cfg);
  r.Run();
  ASSERT_FALSE(r.end.ended);
  EXPECT_EQ(r.state().config.ConfigVersion, 0x0310);
  EXPECT_EQ(r.state().config.FaxDirectory, dir + std::string(70 - dir.size(), '\0'));
}

TEST(FaxConfig, AVersion300FileOfExactly1194BytesIsReadCompletely) {
  ConfigReader r;
  r.mem.fs.AddFile("D:\\ZFAX.CFG", BuildFaxConfig(0x0300, "C:\\ZFAX\\"));
  r.Run("D:");  // the root of drive D
  ASSERT_FALSE(r.end.ended);
  EXPECT_EQ(WithTrailingBackslash(TrimRightNuls(r.state().config.FaxDirectory)), "C:\\ZFAX\\");
  EXPECT_EQ(r.Lines(), std::vector<std::string>{"\xFE Reading ZFAX 3.0 config"});
}

TEST(FaxConfig, AMissingFileIsNamedInUpperCase) {
  ConfigReader r;
  r.mem.fs.AddDir("D:\\ZFAX");
  r.Run("d:\\zfax");
  ASSERT_TRUE(r.end.ended);
  EXPECT_EQ(r.end.exit_code, 1);
  EXPECT_EQ(r.Lines(), std::vector<std::string>{"\xFE ZFaxConfig D:\\ZFAX\\ZFAX.CFG not found"});
}

TEST(FaxConfig, AnUnknownVersionIsRejectedBeforeAnythingElseIsRead) {
  ConfigReader r;
  r.mem.fs.AddFile("D:\\ZFAX\\ZFAX.CFG", BuildFaxConfig(0x0312));
  r.Run();
  ASSERT_TRUE(r.end.ended);
  EXPECT_EQ(r.end.exit_code, 1);
  EXPECT_FALSE(r.end.runtime_error);
  EXPECT_EQ(r.Lines(), std::vector<std::string>{"! No ZFAX 3.00 - 3.12 Configurationfile"});
}

TEST(FaxConfig, AFileShorterThanItsVersionsRecordIsReadError100AfterTheVersionLine) {
  ConfigReader r;
  r.mem.fs.AddFile("D:\\ZFAX\\ZFAX.CFG", BuildFaxConfig(0x0310, "D:\\ZFAX", 1267));
  r.Run();
  ASSERT_TRUE(r.end.ended);
  EXPECT_TRUE(r.end.runtime_error);
  EXPECT_EQ(r.end.exit_code, 100);
  EXPECT_EQ(r.Lines(), std::vector<std::string>{"\xFE Reading ZFAX 3.16 config"});
}

TEST(FaxConfig, ALockOnTheFirstOpenIsWaitedOutFromTheSharedBudget) {
  ConfigReader r;
  r.mem.fs.AddFile("D:\\ZFAX\\ZFAX.CFG", BuildFaxConfig());
  r.mem.fs.Hold("D:\\ZFAX\\ZFAX.CFG", 3);
  r.Run();
  ASSERT_FALSE(r.end.ended);
  EXPECT_EQ(r.state().LockRetryCount, 3);
  EXPECT_EQ(r.mem.sys.slept_ms, 1500u);
}

TEST(FaxConfig, TheReopenForTheWholeRecordIsNotRetried) {
  ConfigReader r;
  r.mem.fs.AddFile("D:\\ZFAX\\ZFAX.CFG", BuildFaxConfig());
  r.mem.fs.FailNth(MemoryFileSystem::Op::kOpen, "ZFAX.CFG", 2, dos::kAccessDenied);
  r.Run();
  ASSERT_TRUE(r.end.ended);
  EXPECT_TRUE(r.end.runtime_error);
  EXPECT_EQ(r.end.exit_code, 5);
  EXPECT_EQ(r.state().LockRetryCount, 0);
  EXPECT_TRUE(r.Lines().empty());
}

}  // namespace
}  // namespace fc
