#include "driver/file_wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "driver/run_state.h"
#include "platform/memory/platform.h"
#include "platform/run_end.h"
#include "testing/memory_decorator.h"
#include "testing/program_fixture.h"

namespace fc {
namespace {

constexpr const char* kFile = "C:\\FD\\INBOUND.HIS";

struct FileWait : testing::ProgramTest {
  int attempts = 0;

  // An attempt that meets a sharing refusal `refusals` times (-1: always),
  // then gives `then`.
  std::function<DosError()> HeldFor(int refusals, DosError then = dos::kOk) {
    return [this, refusals, then] {
      ++attempts;
      return refusals < 0 || attempts <= refusals ? dos::kSharingViolation : then;
    };
  }
  DosError Wait(const WaitPolicy& policy, const std::function<DosError()>& attempt) {
    return WaitWhileHeld(state(), kFile, policy, attempt);
  }
};

// What ends a wait for a file held throughout, policy by policy, at a
// terminal and without one.
TEST_F(FileWait, EachPolicyEndsAHeldFileItsOwnWay) {
  struct Case {
    const char* what;
    std::function<WaitPolicy(RunState&)> policy;
    bool keyboard;
    int refusals_until_end;  // -1: the wait goes on (checked up to 200 refusals)
  };
  const Case cases[] = {
      {"fax software, terminal", [](RunState& s) { return FaxSoftwareFileWait(s.LockRetryCount); }, true, 31},
      {"fax software, no terminal", [](RunState& s) { return FaxSoftwareFileWait(s.LockRetryCount); }, false, 31},
      {"report, terminal", [](RunState& s) { return ReportFileWait(s.ReportRetryCount); }, true, 31},
      {"setup file, terminal", [](RunState&) { return SetupFileWait(); }, true, -1},
      {"setup file, no terminal", [](RunState&) { return SetupFileWait(); }, false, 31},
      {"mailer file, terminal", [](RunState&) { return MailerFileWait(); }, true, -1},
      {"mailer file, no terminal", [](RunState&) { return MailerFileWait(); }, false, 31},
  };
  for (const Case& c : cases) {
    MemoryPlatform fresh;
    fresh.console.keyboard = c.keyboard;
    RunState s(fresh.platform());
    int tries = 0;
    DosError e = WaitWhileHeld(s, kFile, c.policy(s), [&] {
      ++tries;
      return c.refusals_until_end < 0 && tries > 200 ? dos::kOk : dos::kSharingViolation;
    });
    if (c.refusals_until_end < 0) {
      EXPECT_EQ(e, dos::kOk) << c.what;
      EXPECT_EQ(tries, 201) << c.what;
    } else {
      EXPECT_EQ(e, dos::kSharingViolation) << c.what;
      EXPECT_EQ(tries, c.refusals_until_end) << c.what;
      EXPECT_EQ(fresh.sys.slept_ms, 15500u) << c.what;
    }
  }
}

TEST_F(FileWait, TheFaxSoftwaresFilesShareOneBudgetAndTheReportHasItsOwn) {
  EXPECT_EQ(Wait(FaxSoftwareFileWait(state().LockRetryCount), HeldFor(10)), dos::kOk);
  attempts = 0;
  EXPECT_EQ(Wait(ReportFileWait(state().ReportRetryCount), HeldFor(30)), dos::kOk);
  attempts = 0;
  EXPECT_EQ(Wait(FaxSoftwareFileWait(state().LockRetryCount), HeldFor(-1)), dos::kSharingViolation);
  EXPECT_EQ(attempts, 21);  // the 31st refusal of the two files together ends it
  EXPECT_EQ(state().LockRetryCount, 31);
  EXPECT_EQ(state().ReportRetryCount, 30);
}

// Only a sharing refusal is waited on: every other answer comes back at
// once, without a wait and without a word.
TEST_F(FileWait, NothingButASharingRefusalIsWaitedOn) {
  for (DosError e : {dos::kOk, dos::kFileNotFound, dos::kPathNotFound, dos::kTooManyOpenFiles, dos::kAccessDenied}) {
    attempts = 0;
    EXPECT_EQ(Wait(MailerFileWait(), [&] { ++attempts; return e; }), e);
    EXPECT_EQ(attempts, 1);
  }
  EXPECT_EQ(mem.sys.sleeps, 0);
  EXPECT_TRUE(mem.console.diagnostics.empty());
}

// The time an attempt takes (an open waiting at the host's gate) is part
// of its 500 ms step: 31 refusals take 15.5 s however slow each is.
TEST_F(FileWait, EachStepCountsTheTimeTheAttemptTook) {
  for (uint32_t attempt_ms : {0u, 200u, 499u, 500u, 800u}) {
    MemoryPlatform fresh;
    RunState s(fresh.platform());
    int tries = 0;
    DosError e = WaitWhileHeld(s, kFile, FaxSoftwareFileWait(s.LockRetryCount), [&] {
      ++tries;
      fresh.sys.elapsed_ms += attempt_ms;
      return dos::kSharingViolation;
    });
    EXPECT_EQ(e, dos::kSharingViolation);
    EXPECT_EQ(tries, 31);
    uint32_t step = attempt_ms > 500 ? attempt_ms : 500;
    EXPECT_EQ(fresh.sys.elapsed_ms, 31 * step) << attempt_ms;
    EXPECT_EQ(fresh.sys.slept_ms, 31u * (500 - std::min(attempt_ms, 500u))) << attempt_ms;
  }
}

// Also a step that has no time left to wait checks for Ctrl-Break.
TEST_F(FileWait, CtrlBreakEndsEveryWaitWithinOneStep) {
  for (uint32_t attempt_ms : {0u, 600u}) {
    testing::ProgramFixture fresh;
    int tries = 0;
    auto attempt = [&] {
      if (++tries == 3) fresh.mem.console.break_pending = true;
      fresh.mem.sys.elapsed_ms += attempt_ms;
      return dos::kSharingViolation;
    };
    testing::RunOutcome end = fresh.Run([&](RunState& s) { WaitWhileHeld(s, kFile, SetupFileWait(), attempt); });
    EXPECT_TRUE(end.ended) << "the wait did not end";
    EXPECT_EQ(end.exit_code, 255) << attempt_ms;
    EXPECT_EQ(tries, 3) << attempt_ms;
  }
}

// One line when the wait begins: the file (DOS path and host path) and
// what ends the wait.
TEST_F(FileWait, TheFirstRefusalNamesTheFileAndWhatEndsTheWait) {
  struct Case {
    std::function<WaitPolicy(RunState&)> policy;
    bool keyboard;
    const char* ends;
  };
  const Case cases[] = {
      {[](RunState&) { return MailerFileWait(); }, true,
       "until it is free or Esc is pressed; Esc: the entry is left out"},
      {[](RunState&) { return MailerFileWait(); }, false,
       "at most 31 more times (15.5 s), then the entry is left out"},
      {[](RunState&) { return SetupFileWait(); }, true, "until it is free; no key ends this wait, Ctrl-Break does"},
      {[](RunState&) { return SetupFileWait(); }, false,
       "at most 31 more times (15.5 s), then the run ends as without a setup file"},
      {[](RunState& s) {
         s.LockRetryCount = 10;
         return FaxSoftwareFileWait(s.LockRetryCount);
       },
       true, "at most 21 more times (10.5 s), then the run ends with exit code 162"},
  };
  for (const Case& c : cases) {
    MemoryPlatform fresh;
    fresh.console.keyboard = c.keyboard;
    testing::HostNamingFileSystem fs(fresh.fs);
    RunState s(Platform{fs, fresh.console, fresh.sys});
    int tries = 0;
    WaitWhileHeld(s, kFile, c.policy(s), [&] { return ++tries <= 3 ? dos::kSharingViolation : dos::kOk; });
    ASSERT_EQ(fresh.console.diagnostics.size(), 1u) << c.ends;
    EXPECT_EQ(fresh.console.diagnostics[0].first, Severity::kWarning);
    EXPECT_EQ(fresh.console.diagnostics[0].second,
              std::string("C:\\FD\\INBOUND.HIS (/srv/C/FD/INBOUND.HIS) is held by another program: "
                          "tried again every 500 ms, ") +
                  c.ends);
    EXPECT_EQ(fresh.console.output, "");  // the DOS console keeps its own texts
  }
}

TEST_F(FileWait, EscEndsOnlyTheWaitsItIsMeantFor) {
  mem.sys.on_sleep = [this](int sleeps) {
    if (sleeps == 2) mem.console.keys = {27};
  };
  EXPECT_EQ(Wait(MailerFileWait(), HeldFor(-1)), dos::kSharingViolation);
  EXPECT_EQ(mem.sys.sleeps, 2);
  mem.sys.on_sleep = [this](int sleeps) { mem.console.keys = {27}; (void)sleeps; };
  attempts = 0;
  EXPECT_EQ(Wait(SetupFileWait(), HeldFor(5)), dos::kOk);
  EXPECT_EQ(attempts, 6);
}

}  // namespace
}  // namespace fc
