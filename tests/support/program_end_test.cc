#include "support/program_end.h"

#include <gtest/gtest.h>

#include "driver/run_state.h"
#include "platform/memory/platform.h"
#include "support/file_failure.h"
#include "testing/memory_decorator.h"
#include "testing/run_as_program.h"

namespace fc {
namespace {

struct FinishingARun : ::testing::Test {
  MemoryPlatform mem;
  RunState state{mem.platform()};
  std::string order;
};

TEST_F(FinishingARun, RunsTheExitProceduresNewestFirstAndOnlyOnce) {
  state.exit_chain.Register([this] { order += "a"; });
  state.exit_chain.Register([this] {
    order += "b";
    state.exit_chain.Register([this] { order += "c"; });  // registered late: runs next
  });
  EXPECT_EQ(FinishRun(state, RunEnd{0, false, nullptr}), 0);
  EXPECT_EQ(order, "bca");
  EXPECT_EQ(FinishRun(state, RunEnd{0, false, nullptr}), 0);
  EXPECT_EQ(order, "bca");
  EXPECT_EQ(mem.console.output, "");
}

TEST_F(FinishingARun, ARuntimeErrorWritesItsLineAfterTheExitProcedures) {
  state.exit_chain.Register([this] { order = mem.console.output.empty() ? "before" : "after"; });
  EXPECT_EQ(FinishRun(state, RunEnd{5, true, nullptr}), 5);
  EXPECT_EQ(order, "before");
  EXPECT_EQ(mem.console.output, "Runtime error 005 at 0000:1A2B.\n");
}

// A file system that, like the host's, forgets why its last operation
// failed as soon as it is asked for another one.
class ForgetfulFileSystem : public testing::HostNamingFileSystem {
 public:
  using HostNamingFileSystem::HostNamingFileSystem;
  DosError DoDelete(const Text& path) override {
    reason.clear();
    return HostNamingFileSystem::DoDelete(path);
  }
};

// The failure is told as it was when it happened: an exit procedure that
// works on files (the message writer's deletes its unfinished message)
// does not take the host's reason away from the diagnostic.
TEST(FinishingARunAfterAFileFailure, TellsTheHostsReasonThatTheExitProceduresWouldHaveCleared) {
  MemoryPlatform mem;
  mem.fs.AddFile("C:\\FD\\NETMAIL\\18.TMP", "");
  ForgetfulFileSystem fs(mem.fs);
  fs.reason = "input/output error";
  RunState state{Platform{fs, mem.console, mem.sys}};
  state.exit_chain.Register([&] { fs.Delete("C:\\FD\\NETMAIL\\18.TMP"); });
  // A write through a handle open only for reading is refused.
  FileHandle h = kNoHandle;
  ASSERT_EQ(fs.Open("C:\\FD\\NETMAIL\\18.TMP", dos::kAccessRead | dos::kShareDenyNone, &h), dos::kOk);
  size_t put = 0;
  FileStatus refused = fs.Write(h, "x", 1, &put);
  ASSERT_EQ(refused, dos::kAccessDenied);
  fs.Close(h);
  EXPECT_EQ(FinishRun(state, RunEnd{5, true, nullptr, &refused}), 5);
  ASSERT_EQ(mem.console.diagnostics.size(), 1u);
  EXPECT_EQ(mem.console.diagnostics[0].second,
            "writing C:\\FD\\NETMAIL\\18.TMP (/srv/C/FD/NETMAIL/18.TMP): access denied (input/output error)");
  EXPECT_FALSE(mem.fs.Exists("C:\\FD\\NETMAIL\\18.TMP"));
}

TEST_F(FinishingARun, AnExplicitEndGivesItsCodeWithoutALine) {
  EXPECT_EQ(FinishRun(state, RunEnd{162, false, nullptr}), 162);
  EXPECT_EQ(FinishRun(state, RunEnd{255, false, nullptr}), 255);
  EXPECT_EQ(mem.console.output, "");
}

TEST_F(FinishingARun, AnErrorNumberAbove255ShowsWholeButExitsModulo256) {
  EXPECT_EQ(FinishRun(state, RunEnd{300, true, nullptr}), 44);
  EXPECT_EQ(mem.console.output, "Runtime error 300 at 0000:1A2B.\n");
}

TEST_F(FinishingARun, ACtrlBreakDuringTheEndLosesNeitherCleanUpNorTheLine) {
  state.exit_chain.Register([this] { order += "a"; });
  state.exit_chain.Register([this] {
    order += "b";
    mem.console.Write("x");  // meets the break
  });
  mem.console.break_pending = true;
  int status = 0;
  testing::RunAsProgram(state, [] { RaiseRuntimeErrorAt(101, nullptr); }, testing::Finisher::kWhole, &status);
  EXPECT_EQ(status, 101);
  EXPECT_EQ(order, "ba");
  EXPECT_EQ(mem.console.output, "^C\nRuntime error 101 at 0000:1A2B.\n");
}

// A heap that gave out where no place of the program is known (inside
// the library's allocation) says why its line names 0000:0000; an error
// with its place says nothing more.
TEST_F(FinishingARun, AHeapOverflowWithoutAPlaceSaysWhyItNamesNone) {
  static const int kHere = 0;
  for (const void* place : {static_cast<const void*>(nullptr), static_cast<const void*>(&kHere)}) {
    mem.console.diagnostics.clear();
    EXPECT_EQ(FinishRun(state, RunEnd{203, true, place}), 203);
    ASSERT_EQ(mem.console.diagnostics.size(), place ? 0u : 1u);
    if (!place) {
      EXPECT_NE(mem.console.diagnostics[0].second.find("hence 0000:0000"), std::string::npos);
    }
  }
}

TEST(RuntimeErrorLine, ShowsThreeDigitsAndTheOffsetAsTwoHexWords) {
  EXPECT_EQ(RuntimeErrorLine(2, 0), "Runtime error 002 at 0000:0000.");
  EXPECT_EQ(RuntimeErrorLine(5, 0x00001A2B), "Runtime error 005 at 0000:1A2B.");
  EXPECT_EQ(RuntimeErrorLine(101, 0x0012ABCD), "Runtime error 101 at 0012:ABCD.");
  EXPECT_EQ(RuntimeErrorLine(1234, 0xFFFFFFFF), "Runtime error 1234 at FFFF:FFFF.");
}

TEST(RaiseHandleLimit, LetsTheProcessHold255Files) {
  MemoryPlatform mem;
  RunState state(mem.platform());
  RaiseHandleLimit(state);
  EXPECT_EQ(mem.sys.handle_limit, 255);
}

}  // namespace
}  // namespace fc
