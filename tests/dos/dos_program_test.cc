// The DOS program as the mailer's batch file runs it, in DOSBox and on
// FreeDOS: the errorlevel tests of the README's batch lines, and a Ctrl-C
// typed ahead, in real mode, in V86 mode with VCPI (V86ON.COM, DOSBox) and
// under the tests' own DPMI host.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "dos_engines.h"
#include "fax_files.h"
#include "sample_system.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

// The README's batch lines, each answer appended to E:\SCREEN.TXT so the
// test sees the screen.
std::vector<std::string> MailerBatch() {
  return {
      "@ECHO OFF",
      "E:\\SETCLOCK.COM",
      "ECHO [C:\\] FAXCRIER D:\\ZFAX -H -L -N >> E:\\SCREEN.TXT",
      "E:\\FAXCRIER.EXE D:\\ZFAX -H -L -N >> E:\\SCREEN.TXT",
      "IF ERRORLEVEL 255 GOTO FAXBREAK",
      "IF ERRORLEVEL 252 GOTO FAXCPU",
      "IF ERRORLEVEL 163 GOTO FAXERROR",
      "IF ERRORLEVEL 162 GOTO FAXLOCKED",
      "IF ERRORLEVEL 6 GOTO FAXERROR",
      "IF ERRORLEVEL 5 GOTO FAXEMPTY",
      "IF ERRORLEVEL 4 GOTO FAXGONE",
      "IF ERRORLEVEL 3 GOTO FAXERROR",
      "IF ERRORLEVEL 2 GOTO FAXNOFILE",
      "IF ERRORLEVEL 1 GOTO FAXSETUP",
      "ECHO errorlevel 0: the fax was announced >> E:\\SCREEN.TXT",
      "GOTO FAXDONE",
      ":FAXBREAK",
      "ECHO errorlevel 255: broken off >> E:\\SCREEN.TXT",
      "GOTO FAXDONE",
      ":FAXCPU",
      "ECHO errorlevel 252: no 386 in real mode >> E:\\SCREEN.TXT",
      "GOTO FAXDONE",
      ":FAXERROR",
      "ECHO a run-time error >> E:\\SCREEN.TXT",
      "GOTO FAXDONE",
      ":FAXLOCKED",
      "ECHO errorlevel 162: ZFAX's files stayed locked >> E:\\SCREEN.TXT",
      "GOTO FAXDONE",
      ":FAXEMPTY",
      "ECHO errorlevel 5: the log holds no fax yet >> E:\\SCREEN.TXT",
      "GOTO FAXDONE",
      ":FAXGONE",
      "ECHO errorlevel 4: ZFAX's files vanished >> E:\\SCREEN.TXT",
      "GOTO FAXDONE",
      ":FAXNOFILE",
      "ECHO errorlevel 2: no fax file >> E:\\SCREEN.TXT",
      "GOTO FAXDONE",
      ":FAXSETUP",
      "ECHO errorlevel 1: a file is missing >> E:\\SCREEN.TXT",
      ":FAXDONE",
  };
}

struct BatchCase {
  const char* remove;  // a file of the sample system taken away, or nullptr
  const char* answer;
};

using testing::Way;

using testing::Rig;

class DosBatch : public ::testing::TestWithParam<Rig> {};

TEST_P(DosBatch, TheReadmesErrorlevelTestsTellTheOutcomes) {
  SKIP_WITHOUT_RIG(GetParam());
  for (BatchCase c : {BatchCase{nullptr, "errorlevel 0: the fax was announced"},
                      BatchCase{"D:\\ZFAX\\INFAX\\FAX00012.FAX", "errorlevel 2: no fax file"},
                      BatchCase{"C:\\FD\\INBOUND.HIS", "errorlevel 1: a file is missing"},
                      BatchCase{"D:\\ZFAX\\TEMP", "a run-time error"}}) {
    samples::DosTree tree = samples::StandardSampleSystem();
    if (c.remove) tree.Remove(c.remove);
    testing::TempDir dir;
    tree.WriteToHost(dir.path());
    testing::DosRun run;
    run.root = dir.path();
    run.env = {{"FD", "C:\\FD"}};
    run.own_batch = MailerBatch();
    run.way = GetParam().way;
    run.engine = GetParam().engine;
    testing::DosResult r = testing::RunDos(run);
    EXPECT_NE(r.batch_out.find(c.answer), std::string::npos) << r.batch_out << r.log;
    if (!c.remove) {
      EXPECT_NE(r.batch_out.find("\xFE Running under FrontDoor\r\n"), std::string::npos) << r.batch_out;
    }
    std::printf("%s\n", r.batch_out.c_str());  // the screen, for the record
  }
}

// Ctrl-C in the keyboard buffer before the program starts: it acts at the
// first console operation, "^C" and errorlevel 255, nothing written, as a
// signal that arrives at the start does on the host. DOSBox leaves a key
// typed before the program to the program; FreeDOS's kernel meets it in
// the EXEC that starts the program and calls the shell's INT 23h (FreeCOM
// then asks whether to end the batch file), so there BREAKIN.COM types it
// as the program takes INT 23h for itself, before its first console
// operation; the kernel then meets it in the program's next DOS call and
// calls the program's INT 23h.
class DosBreak : public ::testing::TestWithParam<Rig> {};

TEST_P(DosBreak, ACtrlCTypedAheadEndsTheRunWith255AtTheFirstConsoleOperation) {
  SKIP_WITHOUT_RIG(GetParam());
  samples::DosTree tree = samples::StandardSampleSystem();
  testing::TempDir dir;
  tree.WriteToHost(dir.path());
  testing::DosRun run;
  run.root = dir.path();
  run.env = {{"FD", "C:\\FD"}};
  run.args = {"D:\\ZFAX", "-H", "-L", "-N"};
  run.way = GetParam().way;
  run.engine = GetParam().engine;
  if (run.engine == testing::Engine::kFreedos) {
    // Resident, then armed: the key comes as the program takes INT 23h.
    run.tools["BREAKIN.COM"] = testing::ReadHostFile(testing::DosToolPath("BREAKIN.COM"));
    run.batch_before = {"E:\\BREAKIN.COM", "E:\\BREAKIN.COM"};
  } else {
    // INT 16h AH=05h CX=2E03h: the Ctrl-C key into the keyboard buffer.
    run.tools["CTRLC.COM"] = std::string("\xB4\x05\xB9\x03\x2E\xCD\x16\xB8\x00\x4C\xCD\x21", 12);
    run.batch_before = {"E:\\CTRLC.COM"};
  }
  testing::DosResult r = testing::RunDos(run);
  EXPECT_EQ(r.errorlevel, 255) << r.log;
  EXPECT_EQ(r.out, "^C\r\n");
  samples::DosTree untouched = samples::StandardSampleSystem();
  testing::TempDir fresh;
  untouched.WriteToHost(fresh.path());
  EXPECT_EQ(testing::ReadHostFile(dir / "c/FD/INBOUND.HIS"), testing::ReadHostFile(fresh / "c/FD/INBOUND.HIS"));
  EXPECT_FALSE(testing::HostFileExists(dir / "c/FD/NETMAIL/18.MSG"));
}

const Rig kPeerRigs[] = {{testing::Engine::kDosbox, Way::kReal}, {testing::Engine::kDosbox, Way::kVcpi},
                         {testing::Engine::kDosbox, Way::kDpmi}, {testing::Engine::kFreedos, Way::kReal},
                         {testing::Engine::kFreedos, Way::kDpmi}};
auto RigCaseName = [](const ::testing::TestParamInfo<Rig>& info) { return testing::RigName(info.param); };
INSTANTIATE_TEST_SUITE_P(Ways, DosBatch, ::testing::ValuesIn(kPeerRigs), RigCaseName);
INSTANTIATE_TEST_SUITE_P(Ways, DosBreak, ::testing::ValuesIn(kPeerRigs), RigCaseName);

// With the screen as standard output the console writes through the BIOS
// (colours, the cleared screen, the empty-log notice's own colours); the files and the errorlevel are those of
// a run with its output in a file.
class DosScreen : public ::testing::TestWithParam<testing::Engine> {};

TEST_P(DosScreen, ARunOnTheScreenWritesWhatARunIntoAFileWrites) {
  SKIP_WITHOUT_RIG((Rig{GetParam(), Way::kReal}));
  std::map<std::string, std::string> trees[2];
  int levels[2] = {-1, -1};
  for (int on_screen = 0; on_screen < 2; ++on_screen) {
    for (const char* log : {"sample", "empty"}) {
      samples::DosTree tree = samples::StandardSampleSystem();
      if (std::string(log) == "empty") tree.Put("D:\\ZFAX\\ZFAXIN.LOG", samples::BuildFaxLog({}, 0));
      testing::TempDir dir;
      tree.WriteToHost(dir.path());
      testing::DosRun run;
      run.root = dir.path();
      run.env = {{"FD", "C:\\FD"}};
      run.args = {"D:\\ZFAX", "-H", "-L", "-N"};
      run.redirect = on_screen == 0;
      run.engine = GetParam();
      testing::DosResult r = testing::RunDos(run);
      if (std::string(log) == "empty") {
        EXPECT_EQ(r.errorlevel, 5) << on_screen;  // the empty-log notice, in its colours
        continue;
      }
      levels[on_screen] = r.errorlevel;
      for (const char* file : {"c/FD/INBOUND.HIS", "c/FD/LASTCALL.FD", "c/FD/NETMAIL/18.MSG"})
        trees[on_screen][file] = testing::HostFileExists(dir / file) ? testing::ReadHostFile(dir / file) : "(none)";
    }
  }
  EXPECT_EQ(levels[0], 0);
  EXPECT_EQ(levels[1], 0);
  EXPECT_EQ(trees[0], trees[1]);
}

INSTANTIATE_TEST_SUITE_P(Engines, DosScreen, ::testing::Values(testing::Engine::kDosbox, testing::Engine::kFreedos),
                         [](const ::testing::TestParamInfo<testing::Engine>& info) {
                           return std::string(testing::EngineName(info.param));
                         });

}  // namespace
}  // namespace fc
