#include "driver/main_flow.h"

#include <gtest/gtest.h>

#include <map>

#include <functional>
#include <new>

#include "driver/run_state.h"
#include "fax_files.h"
#include "sample_system.h"
#include "testing/program_fixture.h"

namespace fc {
namespace {

const std::string kBanner =
    "\xFE\xFE\xFE FaxCrier 0.55P\xE1\n"
    "\xFE\xFE\xFE DOS 5.0 + \n"
    "\n";

const std::string kUsage =
    "\xFE FAXCRIER <Path to ZFAX.CFG> [-A<Aka>|-H|-L|-N[<Path>]|-IM|-?]\n"
    "\n"
    "\xFE -A<Aka>     Netmail AKA (From/To)\xFD\n"
    "\xFE -H          Show FAX in the Inbound History\n"
    "\xFE -L          Show FAX in the LastCaller History\n"
    "\xFE -N[<Path>]  Create NetMail (in <Path>)\xFD\n"
    "\xFE -IM         Forces InterMail\n"
    "\n"
    "\xFE \xFDUse if you have no FrontDoor / InterMail\n"
    "\n";

// The whole program run on the shared fixture's state, which stays for
// the test to read.
struct WholeRun : testing::ProgramFixture {
  int RunWith(const char* tail) {
    mem.sys.command_tail = tail;
    return RunFaxCrier(state());
  }
};

struct MainFlow : ::testing::Test, WholeRun {};

TEST_F(MainFlow, UsageIsShownWithExitCode1WithoutParameterOrWithAQuestionMark) {
  for (const char* tail : {"", "   ", "-?", "D:\\ZFAX -?", "D:\\ZFAX /?", "D:\\ZFAX -H /? -N", "/?"}) {
    WholeRun run;
    EXPECT_EQ(run.RunWith(tail), 1) << tail;
    EXPECT_EQ(run.mem.console.output, kBanner + kUsage) << tail;
    EXPECT_EQ(run.mem.console.clears, 1);
    ASSERT_FALSE(run.mem.console.colors.empty());
    // White from the very start, and nothing but white.
    for (auto [at, color] : run.mem.console.colors) EXPECT_EQ(color, 15) << tail << " at " << at;
    EXPECT_EQ(run.mem.console.colors.front().first, 0u);
  }
}

TEST_F(MainFlow, StartUpRunsItsStepsBeforeTheBanner) {
  mem.sys.probes.desqview = {0x00, 0x021A};
  EXPECT_EQ(RunWith(""), 1);
  EXPECT_EQ(state().MultitaskerKind, 1);
  EXPECT_EQ(mem.sys.handle_limit, 255);
  EXPECT_EQ(state().exit_chain.size(), 0u);  // the exit procedures have run
  EXPECT_EQ(mem.console.Lines().at(1), "\xFE\xFE\xFE DOS 5.0 + DESQview v2.26");
}

TEST_F(MainFlow, AnySingleParameterPassesTheUsageTestEvenASwitch) {
  RunWith("-H");
  EXPECT_EQ(mem.console.output.find(kUsage), std::string::npos);
}

TEST_F(MainFlow, TheTaskNumberIsReadBeforeTheConfiguration) {
  mem.sys.env["TASK"] = "300";
  RunWith("D:\\ZFAX");  // no ZFAX.CFG: the run ends in the configuration reader
  EXPECT_TRUE(state().TaskPresent);
  EXPECT_EQ(state().TaskNumber, 44);
}

TEST_F(MainFlow, AMissingLogInTheFaxDirectoryEndsWithExitCode1) {
  for (const char* fax_directory : {"D:\\FAX", "D:\\FAX\\"}) {
    WholeRun run;
    run.mem.fs.AddFile("D:\\ZFAX\\ZFAX.CFG", samples::BuildFaxConfig(0x0310, fax_directory));
    run.mem.fs.AddFile("D:\\ZFAX\\ZFAXIN.LOG", "not this one");
    run.mem.fs.AddDir("D:\\FAX");
    EXPECT_EQ(run.RunWith("D:\\ZFAX"), 1) << fax_directory;
    EXPECT_EQ(run.state().LogDirectory, "D:\\FAX\\");
    ASSERT_FALSE(run.Lines().empty());
    EXPECT_EQ(run.Lines().back(), "\xFE D:\\FAX\\ZFAXIN.LOG not found") << fax_directory;
  }
}

TEST_F(MainFlow, CtrlBreakEndsTheRunWith255AndNoErrorLine) {
  mem.console.break_after_ops = 3;
  EXPECT_EQ(RunWith(""), 255);
  EXPECT_NE(mem.console.output.find("^C\n"), std::string::npos);
  EXPECT_EQ(mem.console.output.find("Runtime error"), std::string::npos);
}

// A console whose heap gives out when the banner is written.
struct HeapFailingConsole : MemoryConsole {
  void Write(std::string_view cp437) override {
    if (cp437.find("FaxCrier") != std::string_view::npos) throw std::bad_alloc();
    MemoryConsole::Write(cp437);
  }
};

TEST_F(MainFlow, AHeapThatGivesOutIsRuntimeError203AfterTheExitProcedures) {
  HeapFailingConsole console;
  UseConsole(console);
  EXPECT_EQ(RunWith("D:\\ZFAX"), 203);
  EXPECT_EQ(state().exit_chain.size(), 0u);
  EXPECT_EQ(console.output, "Runtime error 203 at 0000:1A2B.\n");
}

// The sample system: a FrontDoor system and a fax directory whose log's
// newest record names D:\ZFAX\INFAX\FAX00012.FAX.
struct SampleRun : testing::ProgramFixture {
  samples::DosTree tree = samples::StandardSampleSystem();
  bool installed = false;
  void Install() {
    tree.WriteTo(mem.fs);
    installed = true;
  }
  int RunSample() {
    if (!installed) Install();
    mem.sys.env["FD"] = "C:\\FD";
    mem.sys.command_tail = "D:\\ZFAX";
    return RunFaxCrier(state());
  }
  static constexpr const char* kFaxFile = "D:\\ZFAX\\INFAX\\FAX00012.FAX";
  static constexpr const char* kNotFound = "\xFE What's going on ? - The FaxFile was not Found";
};

struct SampleSystemRun : ::testing::Test, SampleRun {};

TEST_F(SampleSystemRun, ANormalRunEndsWithAnEmptyLineTheLogClosedAndExitCode0) {
  EXPECT_EQ(RunSample(), 0);
  EXPECT_EQ(state().fax.FaxFileSize, static_cast<int32_t>(samples::kSampleFaxSize));
  EXPECT_EQ(state().LogDirectory, "D:\\ZFAX\\");
  EXPECT_TRUE(mem.console.output.ends_with("\n\n")) << mem.console.output;
  EXPECT_EQ(mem.fs.OpenHandleCount(), 0u);
}

// FD lost (a full DOS environment drops it): the batch's -H -L -N meant
// FrontDoor, so the run writes no netmail to 0:0/0 in the drive's root
// and no entry, and does not end as a success.
TEST_F(SampleSystemRun, ALostMailerVariableUnderHLNEndsWith1AndWritesNoNetmail) {
  Install();
  std::map<Text, std::string> before = mem.fs.AllFiles();
  mem.sys.command_tail = "D:\\ZFAX -H -L -N";
  EXPECT_EQ(RunFaxCrier(state()), 1);
  std::map<Text, std::string> after = mem.fs.AllFiles();
  after.erase("D:\\ZFAX\\TEMP\\ZF.TMP");  // the report, left as a missing setup file leaves it
  EXPECT_EQ(after, before);
  EXPECT_FALSE(mem.fs.Exists("C:\\2.MSG"));
  ASSERT_EQ(mem.console.diagnostics.size(), 1u);
  EXPECT_NE(mem.console.diagnostics[0].second.find("no mailer found"), std::string::npos);
}

TEST_F(SampleSystemRun, AHiddenLogStillPassesTheExistenceTest) {
  tree.files["D:\\ZFAX\\ZFAXIN.LOG"].attributes = dos::kAttrHidden;
  EXPECT_EQ(RunSample(), 0);
}

TEST_F(SampleSystemRun, AnEmptyFaxFileIsStillAFax) {
  tree.files[kFaxFile].bytes.clear();
  EXPECT_EQ(RunSample(), 0);
  EXPECT_EQ(state().fax.FaxFileSize, 0);
}

TEST_F(SampleSystemRun, AFaxFileThatIsMissingHiddenSystemOrADirectoryEndsWithExitCode2) {
  const std::function<void(samples::DosTree&)> spoilers[] = {
      [](samples::DosTree& t) { t.Remove(kFaxFile); },
      [](samples::DosTree& t) { t.files[kFaxFile].attributes = dos::kAttrHidden; },
      [](samples::DosTree& t) { t.files[kFaxFile].attributes = dos::kAttrSystem; },
      [](samples::DosTree& t) {
        t.Remove(kFaxFile);
        t.Dir(kFaxFile);
      },
  };
  int n = 0;
  for (const auto& spoil : spoilers) {
    SampleRun run;
    spoil(run.tree);
    EXPECT_EQ(run.RunSample(), 2) << "case " << n;
    ASSERT_FALSE(run.mem.console.Lines().empty());
    EXPECT_EQ(run.mem.console.Lines().back(), kNotFound) << "case " << n;
    ++n;
  }
}

TEST_F(SampleSystemRun, TheConfigurationAndTheLogShareOneBudgetOfLockRetries) {
  Install();
  mem.fs.Hold("D:\\ZFAX\\ZFAX.CFG", 10);
  mem.fs.Hold("D:\\ZFAX\\ZFAXIN.LOG", 20);
  EXPECT_EQ(RunSample(), 0);
  EXPECT_EQ(state().LockRetryCount, 30);
  EXPECT_EQ(mem.sys.slept_ms, 15000u);
}

TEST_F(SampleSystemRun, ALogLockedThroughoutEndsWith162AfterThe31stRefusal) {
  Install();
  mem.fs.Hold("D:\\ZFAX\\ZFAX.CFG", 10);
  mem.fs.Hold("D:\\ZFAX\\ZFAXIN.LOG");
  EXPECT_EQ(RunSample(), 162);
  EXPECT_EQ(mem.sys.sleeps, 31);
  EXPECT_EQ(mem.console.Lines().back(), "\xFE File is looked ! - Please try again later");
}

TEST_F(SampleSystemRun, AnUnexpectedErrorClosingTheLogIsARuntimeError) {
  mem.fs.FailNth(MemoryFileSystem::Op::kClose, "ZFAXIN.LOG", 1, dos::kInvalidHandle);
  EXPECT_EQ(RunSample(), 6);
  EXPECT_EQ(mem.console.Lines().back(), "Runtime error 006 at 0000:1A2B.");
}

}  // namespace
}  // namespace fc
