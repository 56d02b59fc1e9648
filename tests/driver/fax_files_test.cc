#include "driver/fax_files.h"

#include <gtest/gtest.h>

#include <optional>

#include "driver/run_state.h"
#include "platform/memory/platform.h"
#include "platform/run_end.h"
#include "testing/program_fixture.h"

namespace fc {
namespace {

constexpr const char* kConfig = "D:\\ZFAX\\ZFAX.CFG";
constexpr const char* kLog = "D:\\ZFAX\\ZFAXIN.LOG";

struct FaxSoftwareFileOpen : testing::ProgramTest {
  void SetUp() override {
    mem.fs.AddFile(kConfig, "cfg");
    mem.fs.AddFile(kLog, "log");
  }
  // Runs an open that must end the run and gives the end.
  testing::RunOutcome OpenExpectingEnd(const Text& path) {
    testing::RunOutcome end = Run([&](RunState& s) { OpenWithLockRetry(s, path); });
    EXPECT_TRUE(end.ended) << "the run did not end";
    return end;
  }
};

TEST_F(FaxSoftwareFileOpen, WaitsOutALockHalfASecondPerRefusal) {
  mem.fs.Hold(kLog, 3);
  FileHandle h = OpenWithLockRetry(state(), kLog);
  EXPECT_NE(h, kNoHandle);
  EXPECT_EQ(mem.sys.sleeps, 3);
  EXPECT_EQ(mem.sys.slept_ms, 1500u);
  EXPECT_EQ(state().LockRetryCount, 3);
  EXPECT_EQ(mem.console.output, "");
}

TEST_F(FaxSoftwareFileOpen, OpensReadOnlyDenyingNothing) {
  FileHandle h = OpenWithLockRetry(state(), kLog);
  // Another task may still open the file for writing with deny none.
  FileHandle writer = kNoHandle;
  EXPECT_EQ(mem.fs.Open(kLog, dos::kAccessReadWrite | dos::kShareDenyNone, &writer), dos::kOk);
  size_t put = 0;
  EXPECT_NE(mem.fs.Write(h, "x", 1, &put), dos::kOk);
}

TEST_F(FaxSoftwareFileOpen, TwoOpensShareOneBudgetOfThirtyRetries) {
  mem.fs.Hold(kConfig, 10);
  mem.fs.Hold(kLog, 20);
  OpenWithLockRetry(state(), kConfig);
  OpenWithLockRetry(state(), kLog);
  EXPECT_EQ(state().LockRetryCount, 30);
  EXPECT_EQ(mem.sys.sleeps, 30);
}

TEST_F(FaxSoftwareFileOpen, TheThirtyFirstRefusalOfTheRunEndsItWith162) {
  mem.fs.Hold(kConfig, 10);
  mem.fs.Hold(kLog);  // held throughout
  OpenWithLockRetry(state(), kConfig);
  testing::RunOutcome end = OpenExpectingEnd(kLog);
  EXPECT_EQ(end.exit_code, 162);
  EXPECT_FALSE(end.runtime_error);
  EXPECT_EQ(mem.sys.sleeps, 31);
  EXPECT_EQ(mem.sys.slept_ms, 15500u);
  EXPECT_EQ(mem.console.output, "\xFE File is looked ! - Please try again later\n");
  EXPECT_EQ(mem.fs.OpenHandleCount(), 1u);  // only the configuration's
}

TEST_F(FaxSoftwareFileOpen, AMissingFileEndsTheRunWith4) {
  testing::RunOutcome end = OpenExpectingEnd("D:\\ZFAX\\GONE.LOG");
  EXPECT_EQ(end.exit_code, 4);
  EXPECT_FALSE(end.runtime_error);
  EXPECT_EQ(mem.console.output, "\xFE File not Found !\n\xFE Exiting with Errorlevel 4\n");
  EXPECT_EQ(mem.sys.sleeps, 0);
}

TEST_F(FaxSoftwareFileOpen, AnyOtherErrorIsARuntimeErrorOfThatNumber) {
  testing::RunOutcome end = OpenExpectingEnd("D:\\NOWHERE\\ZFAXIN.LOG");
  EXPECT_TRUE(end.runtime_error);
  EXPECT_EQ(end.exit_code, 3);
  EXPECT_EQ(mem.console.output, "");

  mem.fs.FailNth(MemoryFileSystem::Op::kOpen, "ZFAXIN.LOG", 1, dos::kTooManyOpenFiles);
  end = OpenExpectingEnd(kLog);
  EXPECT_TRUE(end.runtime_error);
  EXPECT_EQ(end.exit_code, 4);
}

// A refusal that waiting cannot cure (permission, not a plain file) is
// no lock: it ends the run at once as run-time error 5, without a wait.
TEST_F(FaxSoftwareFileOpen, ARefusalThatIsNoLockEndsTheRunAtOnceWith5) {
  mem.fs.AddDir("D:\\ZFAX\\DIR.LOG");
  mem.fs.FailNth(MemoryFileSystem::Op::kOpen, "ZFAX.CFG", 1, dos::kAccessDenied);
  for (const char* path : {kConfig, "D:\\ZFAX\\DIR.LOG"}) {
    testing::RunOutcome end = OpenExpectingEnd(path);
    EXPECT_TRUE(end.runtime_error) << path;
    EXPECT_EQ(end.exit_code, 5) << path;
  }
  EXPECT_EQ(mem.sys.sleeps, 0);
  EXPECT_EQ(state().LockRetryCount, 0);
  EXPECT_EQ(mem.console.output, "");
}

}  // namespace
}  // namespace fc
