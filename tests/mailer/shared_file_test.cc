#include "mailer/shared_file.h"

#include "driver/text.h"

#include "received_fax.h"

namespace fc::testing {
namespace {

constexpr const char* kHistory = "C:\\FD\\INBOUND.HIS";

class SharedFile : public MailerTest {
 protected:
  bool Open(const Text& name, FileHandle* handle) {
    return OpenSharedFile(state(), name, dos::kModeReadWriteDenyWrite, handle);
  }
};

TEST_F(SharedFile, AHeldFileIsWaitedForUntilItIsLetGo) {
  mem.fs.AddFile(kHistory, "");
  mem.fs.Hold(kHistory, 4);
  Start("D:\\ZFAX -H");
  FileHandle h = kNoHandle;
  EXPECT_TRUE(Open("c:\\fd\\inbound.his", &h));
  EXPECT_NE(h, kNoHandle);
  EXPECT_EQ(mem.sys.sleeps, 4);
  EXPECT_EQ(mem.sys.slept_ms, 2000u);
}

TEST_F(SharedFile, EscGivesUpTheWaitingAndOtherKeysAreDropped) {
  struct Case {
    const char* what;
    std::deque<uint8_t> first_keys;  // typed after the 2nd wait
    int waits;                       // waits until the 5th wait's Esc, or the first one
  };
  const Case cases[] = {
      {"Esc at once", {27}, 2},
      {"a letter, then Esc", {'a'}, 5},
      {"an extended key, then Esc", {0, 59}, 5},
      {"an extended key whose code is 27", {0, 27}, 2},
  };
  for (const Case& c : cases) {
    ProgramFixture fresh;
    fresh.mem.fs.AddFile(kHistory, "");
    fresh.mem.fs.Hold(kHistory);
    fresh.mem.sys.on_sleep = [&](int sleeps) {
      if (sleeps == 2) fresh.mem.console.keys = c.first_keys;
      if (sleeps == 5) fresh.mem.console.keys.push_back(27);
    };
    RunState& s = fresh.state();
    FileHandle h = 7;
    EXPECT_FALSE(OpenSharedFile(s, kHistory, dos::kModeReadWriteDenyWrite, &h)) << c.what;
    EXPECT_EQ(h, kNoHandle) << c.what;
    EXPECT_EQ(fresh.mem.sys.sleeps, c.waits) << c.what;
    EXPECT_EQ(fresh.mem.fs.OpenHandleCount(), 0u);
  }
}

TEST_F(SharedFile, AnEscTypedAheadIsTakenOnlyAfterTheFirstWait) {
  mem.fs.AddFile(kHistory, "");
  mem.fs.Hold(kHistory);
  mem.console.keys = {27};
  Start("D:\\ZFAX -H");
  FileHandle h;
  EXPECT_FALSE(Open(kHistory, &h));
  EXPECT_EQ(mem.sys.sleeps, 1);
  EXPECT_EQ(mem.sys.slept_ms, 500u);
}

// A missing file or directory keeps its line but no longer ends the run:
// the entry is given up like an unusable file's, and the run, marked, goes
// on to the other entry and the netmail and ends with exit code 1.
TEST_F(SharedFile, AMissingFileOrDirectoryIsReportedUpperCasedAndGivenUp) {
  mem.fs.AddDir("C:\\FD");
  Start("D:\\ZFAX");
  for (const char* name : {"c:\\fd\\inbound.his", "c:\\nofd\\inbound.his"}) {
    mem.console.output.clear();
    mem.console.diagnostics.clear();
    state().MailerFileRefused = false;
    FileHandle h = 7;
    bool opened = true;
    RunOutcome end = Run([&](RunState&) { opened = Open(name, &h); });
    EXPECT_FALSE(end.ended) << name;
    EXPECT_FALSE(opened) << name;
    EXPECT_EQ(h, kNoHandle) << name;
    EXPECT_TRUE(state().MailerFileRefused) << name;
    EXPECT_EQ(mem.console.output, "\xFE " + UpperText(name) + " not found\n");
    ASSERT_EQ(mem.console.diagnostics.size(), 2u) << name;  // the second says how to make it
    EXPECT_NE(mem.console.diagnostics[0].second.find(UpperText(name) + " cannot be opened: "), std::string::npos);
    EXPECT_EQ(mem.console.diagnostics[1].second, "make it with ECHO.>" + UpperText(name) +
                                                     " so that each fax is entered, and announced only once");
    EXPECT_EQ(mem.sys.sleeps, 0) << name;
  }
}

TEST_F(SharedFile, OtherOpenErrorsAreRunTimeErrors) {
  mem.fs.AddFile(kHistory, "");
  mem.fs.FailNth(MemoryFileSystem::Op::kOpen, "INBOUND", 1, dos::kTooManyOpenFiles);
  Start("D:\\ZFAX");
  FileHandle h;
  RunOutcome end = Run([&](RunState&) { Open(kHistory, &h); });
  EXPECT_EQ(end.exit_code, 4);
  EXPECT_TRUE(end.runtime_error);
}

TEST_F(SharedFile, CtrlBreakEndsTheWaitingWithExitCode255) {
  mem.fs.AddFile(kHistory, "");
  mem.fs.Hold(kHistory);
  mem.sys.on_sleep = [&](int sleeps) {
    if (sleeps == 3) mem.console.break_pending = true;
  };
  Start("D:\\ZFAX");
  FileHandle h;
  RunOutcome end = Run([&](RunState&) { Open(kHistory, &h); });
  EXPECT_EQ(end.exit_code, 255);
  EXPECT_FALSE(end.runtime_error);
}

}  // namespace
}  // namespace fc::testing
