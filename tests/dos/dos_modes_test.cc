// FAXCRIER.EXE on each of its ways to protected mode, as a sysop's DOS
// offers them: what a session of many runs leaves behind, and the refusal
// where V86 mode offers no way in.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dos_engines.h"
#include "sample_system.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

namespace fs = std::filesystem;
using testing::Way;

using testing::DosToolPath;
using testing::Engine;
using testing::Rig;

std::map<std::string, std::string> TreeContents(const std::string& root) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    contents[fs::relative(entry.path(), root).string()] =
        entry.is_directory() ? std::string("<dir>") : testing::ReadHostFile(entry.path().string());
  return contents;
}

// One run of the session: what comes before it in the batch, after it,
// and the errorlevels that count as its expected end.
struct SessionRun {
  const char* name;
  std::vector<std::string> before, after;
  int lowest, highest;
};

// INT 16h AH=05h CX=2E03h: the Ctrl-C key into the keyboard buffer.
const char kCtrlC[] = "\xB4\x05\xB9\x03\x2E\xCD\x16\xB8\x00\x4C\xCD\x21";

// Twenty runs in one session of DOSBox or one boot of FreeDOS, with a
// run-time error (TEMP\ taken away), a Ctrl-C typed ahead (as DosBreak
// types it on each engine) and a critical error on the first open among them: DOS's free
// conventional memory, the VCPI server's free pages, the DPMI host's free
// memory and the interrupt vectors are the same after each run as before
// the first.
class DosSession : public ::testing::TestWithParam<Rig> {};

TEST_P(DosSession, TwentyRunsLeaveNoMemoryBehindWhateverEndsThem) {
  const Rig rig = GetParam();
  const Way way = rig.way;
  SKIP_WITHOUT_RIG(rig);
  std::vector<SessionRun> runs(20, SessionRun{"announced", {}, {}, 0, 0});
  runs[5] = {"run-time error", {"RD D:\\ZFAX\\TEMP"}, {"MD D:\\ZFAX\\TEMP"}, 2, 249};
  // The Ctrl-C as DosBreak types it on each engine: on FreeDOS by
  // BREAKIN.COM, resident from the start and armed before the run.
  const bool freedos = rig.engine == Engine::kFreedos;
  runs[10] = {"Ctrl-C", {freedos ? "E:\\BREAKIN.COM" : "E:\\CTRLC.COM"}, {}, 255, 255};
  runs[15] = {"critical error", {"E:\\CRITERR.COM"}, {}, 21, 21};  // drive not ready
  std::vector<std::string> batch = {"@ECHO OFF", "E:\\SETCLOCK.COM", "E:\\CRITERR.COM", "E:\\BREAKIN.COM",
                                    "E:\\MEMPROBE.COM > E:\\BEFORE.TXT", "E:\\VECTORS.COM > E:\\VECTORS0.TXT"};
  for (size_t i = 0; i < runs.size(); ++i) {
    const SessionRun& run = runs[i];
    batch.insert(batch.end(), run.before.begin(), run.before.end());
    batch.push_back("E:\\FAXCRIER.EXE D:\\ZFAX -L -N >> E:\\OUT.TXT");
    // DOSBox reads ERRORLEVEL 256 as 0: the top end is tested only below 255.
    std::string below = run.highest < 255 ? " IF NOT ERRORLEVEL " + std::to_string(run.highest + 1) : "";
    batch.push_back("IF ERRORLEVEL " + std::to_string(run.lowest) + below + " ECHO " + std::to_string(i) +
                    " >> E:\\ENDS.TXT");
    batch.insert(batch.end(), run.after.begin(), run.after.end());
    // The free memory after each run, by a program that shrinks its own
    // block first, as DOS leaves it to the next program.
    batch.push_back("E:\\MEMPROBE.COM >> E:\\EACH.TXT");
    batch.push_back("E:\\VECTORS.COM >> E:\\VECTORS.TXT");
  }
  batch.push_back("E:\\MEMPROBE.COM > E:\\AFTER.TXT");

  samples::DosTree tree = samples::StandardSampleSystem();
  testing::TempDir dir;
  tree.WriteToHost(dir.path());
  testing::DosRun session;
  session.root = dir.path();
  session.env = {{"FD", "C:\\FD"}};
  session.way = way;
  session.engine = rig.engine;
  session.cycles = "max";
  session.own_batch = batch;
  session.tools["CTRLC.COM"] = std::string(kCtrlC, sizeof kCtrlC - 1);
  session.tools["MEMPROBE.COM"] = testing::ReadHostFile(DosToolPath("MEMPROBE.COM"));
  session.tools["CRITERR.COM"] = testing::ReadHostFile(DosToolPath("CRITERR.COM"));
  session.tools["VECTORS.COM"] = testing::ReadHostFile(DosToolPath("VECTORS.COM"));
  session.tools["BREAKIN.COM"] = testing::ReadHostFile(DosToolPath("BREAKIN.COM"));
  testing::DosResult r = testing::RunDos(session);

  // One line per run that ended as expected (DOSBox's ECHO drops the blank
  // before the redirection, FreeCOM's keeps it).
  std::string ends = "\n" + r.files["ENDS.TXT"];
  for (size_t at; (at = ends.find(" \r\n")) != std::string::npos;) ends.erase(at, 1);
  for (size_t i = 0; i < runs.size(); ++i)
    EXPECT_NE(ends.find("\n" + std::to_string(i) + "\r\n"), std::string::npos)
        << "run " << i << " (" << runs[i].name << ") did not end as expected";
  const std::string before = r.files["BEFORE.TXT"], after = r.files["AFTER.TXT"];
  ASSERT_EQ(before.rfind("DOS ", 0), 0u) << r.log;
  EXPECT_EQ(after, before);
  const std::string each = r.files["EACH.TXT"];
  size_t runs_probed = 0;
  for (size_t at = 0; at < each.size(); ++runs_probed) {
    size_t end = each.find('\n', at);
    end = end == std::string::npos ? each.size() : end + 1;
    EXPECT_EQ(each.substr(at, end - at), before) << "after run " << runs_probed;
    at = end;
  }
  EXPECT_EQ(runs_probed, runs.size());
  // The 256 vectors after each run, line by line as before the first.
  const std::string vectors = r.files["VECTORS0.TXT"], each_vectors = r.files["VECTORS.TXT"];
  ASSERT_EQ(vectors.size(), 256u * 13) << r.log;
  ASSERT_EQ(each_vectors.size(), runs.size() * vectors.size()) << r.log;
  for (size_t run = 0; run < runs.size(); ++run)
    for (size_t line = 0; line < 256; ++line) {
      const size_t at = line * 13;
      EXPECT_EQ(each_vectors.substr(run * vectors.size() + at, 11), vectors.substr(at, 11))
          << "interrupt vector after run " << run << " (" << runs[run].name << ")";
    }
  const std::string out = r.files["OUT.TXT"];
  EXPECT_EQ(out.find("Abort"), std::string::npos) << out;
  std::printf("%s: before %s      after  %s", testing::RigName(rig).c_str(), before.c_str(), after.c_str());
}

auto RigCaseName = [](const ::testing::TestParamInfo<Rig>& info) { return testing::RigName(info.param); };
INSTANTIATE_TEST_SUITE_P(Ways, DosSession, ::testing::ValuesIn(testing::kEveryRig), RigCaseName);

// A program file cut short inside its 32-bit part: the start-up, which
// reads that part itself (into conventional memory, an XMS host's block,
// the VCPI server's pages or the DPMI host's memory), ends with run-time
// error 100 at its own place, the same on every way, and gives back the
// memory it had taken for the image: DOS's, the XMS host's, the VCPI
// server's and the DPMI host's free memory are as before.
class DosCutShort : public ::testing::TestWithParam<Rig> {};

TEST_P(DosCutShort, AProgramFileCutShortEndsWithError100AndGivesBackWhatItTook) {
  const Rig rig = GetParam();
  SKIP_WITHOUT_RIG(rig);
  const std::string whole = testing::ReadHostFile(testing::kDosExe);
  ASSERT_GT(whole.size(), 40000u);
  testing::TempDir dir;
  const std::string cut = dir / "CUT.EXE";
  testing::WriteHostFile(cut, whole.substr(0, whole.size() - 30000));
  testing::DosRun run;
  run.root = dir.path();
  run.exe = cut;
  run.way = rig.way;
  run.engine = rig.engine;
  run.own_batch = {"@ECHO OFF", "E:\\MEMPROBE.COM > E:\\BEFORE.TXT", "E:\\FAXCRIER.EXE > E:\\OUT.TXT",
                   "IF ERRORLEVEL 100 IF NOT ERRORLEVEL 101 ECHO 100 > E:\\LEVEL.TXT",
                   "E:\\MEMPROBE.COM > E:\\AFTER.TXT"};
  run.tools["MEMPROBE.COM"] = testing::ReadHostFile(DosToolPath("MEMPROBE.COM"));
  testing::DosResult r = testing::RunDos(run);
  const std::string out = r.files["OUT.TXT"];
  ASSERT_EQ(out.size(), std::string("Runtime error 100 at 0000:OOOO.\r\n").size()) << out << r.log;
  EXPECT_EQ(out.substr(0, 26), "Runtime error 100 at 0000:") << out;
  EXPECT_EQ(out.substr(30), ".\r\n") << out;
  EXPECT_EQ(r.files["LEVEL.TXT"].substr(0, 3), "100") << out;
  const std::string before = r.files["BEFORE.TXT"];
  ASSERT_EQ(before.rfind("DOS ", 0), 0u) << r.log;
  EXPECT_EQ(r.files["AFTER.TXT"], before);
  std::printf("%s: %s", testing::RigName(rig).c_str(), out.c_str());
}

INSTANTIATE_TEST_SUITE_P(Ways, DosCutShort, ::testing::ValuesIn(testing::kEveryRig), RigCaseName);

// V86 mode with neither VCPI nor DPMI: the one line that says what would
// help, errorlevel 252, and nothing on any drive touched.
TEST(DosWays, V86ModeWithoutVcpiOrDpmiEndsWith252AndTheLineThatSaysWhatWouldHelp) {
  SKIP_WITHOUT_DOSBOX_FOR(Way::kV86WithoutVcpi);
  samples::DosTree tree = samples::StandardSampleSystem();
  testing::TempDir dir;
  tree.WriteToHost(dir.path());
  for (const char* drive : {"/c", "/d"}) fs::create_directories(dir / drive);
  const auto before = TreeContents(dir.path());
  testing::DosRun run;
  run.root = dir.path();
  run.env = {{"FD", "C:\\FD"}};
  run.args = {"D:\\ZFAX", "-H", "-L", "-N"};
  run.way = Way::kV86WithoutVcpi;
  testing::DosResult r = testing::RunInDosbox(run);
  EXPECT_EQ(r.errorlevel, 252) << r.log;
  EXPECT_EQ(r.out,
            "V86 mode without VCPI or DPMI: load EMM386, JEMM or a DPMI host, or leave the memory manager out\r\n");
  EXPECT_EQ(TreeContents(dir.path()), before);
}

}  // namespace
}  // namespace fc

namespace fc {
namespace {

// "FaxCrier needs N KiB of conventional memory, M KiB are free": N and M,
// or -1 and -1.
std::pair<int, int> MemoryLine(const std::string& out) {
  int needs = -1, free_kib = -1;
  size_t at = out.find("FaxCrier needs ");
  if (at == std::string::npos ||
      std::sscanf(out.c_str() + at, "FaxCrier needs %d KiB of conventional memory, %d KiB are free", &needs,
                  &free_kib) != 2)
    return {-1, -1};
  return {needs, free_kib};
}

struct LoadfixRun {
  testing::DosResult result;
  std::map<std::string, std::string> before, after;
};

// DOSBox gives its programs 632 KiB of conventional memory (the tests'
// DPMI host lies in an upper memory block).
constexpr int kDosboxFreeKib = 632;

// A full run with all but `free_kib` KiB of conventional memory taken
// away: by LOADFIX in DOSBox, by EATMEM.COM, resident, on FreeDOS; either
// gives it back once the errorlevel is noted (LOADFIX -F, EATMEM /F), so
// that what the session runs after the batch (the DPMI host's account)
// has room.
LoadfixRun RunLeaving(const Rig& rig, int free_kib, bool xms_taken = false, const std::string& host_switches = "") {
  samples::DosTree tree = samples::StandardSampleSystem();
  testing::TempDir dir;
  tree.WriteToHost(dir.path());
  for (const char* drive : {"/c", "/d"}) fs::create_directories(dir / drive);
  LoadfixRun r;
  r.before = TreeContents(dir.path());
  testing::DosRun run;
  run.root = dir.path();
  run.env = {{"FD", "C:\\FD"}};
  run.args = {"D:\\ZFAX", "-H", "-L", "-N"};
  run.way = rig.way;
  run.engine = rig.engine;
  if (rig.engine == Engine::kFreedos) {
    run.tools["EATMEM.COM"] = testing::ReadHostFile(DosToolPath("EATMEM.COM"));
    run.batch_before = {"E:\\EATMEM.COM /L " + std::to_string(free_kib)};
    run.batch_after = {"E:\\EATMEM.COM /F"};
  } else {
    // Without a program LOADFIX keeps its block until the session ends,
    // or until LOADFIX -F.
    run.batch_before = {"LOADFIX -" + std::to_string(kDosboxFreeKib - free_kib) + " > NUL"};
    run.batch_after = {"LOADFIX -F > NUL"};
  }
  run.host_switches = host_switches;
  run.refusals_expected = !host_switches.empty();
  if (xms_taken) {
    run.tools["XMSHOG.COM"] = testing::ReadHostFile(DosToolPath("XMSHOG.COM"));
    run.batch_before.insert(run.batch_before.begin(), "E:\\XMSHOG.COM");
  }
  r.result = testing::RunDos(run);
  r.after = TreeContents(dir.path());
  return r;
}

// The most conventional memory each way may need: where extended memory
// is to be had (an XMS host on the raw way, a VCPI server, a DPMI host)
// only the real-mode part and the DOS area stay below 640 KiB; plain real
// mode without XMS (FreeDOS here) keeps the whole image there.
int CeilingKib(const Rig& rig) {
  if (rig.engine == Engine::kFreedos && rig.way == Way::kReal) return 159;
  return 64;
}

// Free memory that no way's image runs in, but where the program is
// loaded and speaks.
constexpr int kProbeFreeKib = 24;

// With too little conventional memory the program says how much it needs
// and how much is free, ends with 253 and touches no file; with exactly
// what it says it needs it runs through; what it needs stays within the
// way's ceiling.
class DosMemory : public ::testing::TestWithParam<Rig> {};

TEST_P(DosMemory, ExactlyTheMemoryTheLineNamesIsEnoughAndAKiBLessIsRefusedBeforeAnyFile) {
  const Rig way = GetParam();
  SKIP_WITHOUT_RIG(way);
  LoadfixRun probe = RunLeaving(way, kProbeFreeKib);
  auto [needs, free_kib] = MemoryLine(probe.result.out);
  ASSERT_GT(needs, 0) << probe.result.out << probe.result.log;
  EXPECT_LT(free_kib, needs);
  EXPECT_LE(needs, CeilingKib(way));
  EXPECT_EQ(probe.result.errorlevel, 253);
  EXPECT_EQ(probe.after, probe.before);
  std::printf("%s: FaxCrier needs %d KiB, %d KiB free with %d KiB left\n", testing::RigName(way).c_str(), needs,
              free_kib, kProbeFreeKib);

  // Each KiB more left is a KiB more free.
  const int enough = kProbeFreeKib + (needs - free_kib);
  LoadfixRun fits = RunLeaving(way, enough);
  EXPECT_EQ(fits.result.errorlevel, 0) << fits.result.out;
  EXPECT_EQ(MemoryLine(fits.result.out).first, -1);
  EXPECT_TRUE(fits.after.count("c/FD/NETMAIL/18.MSG"));

  LoadfixRun short_by_one = RunLeaving(way, enough - 1);
  EXPECT_EQ(MemoryLine(short_by_one.result.out), std::make_pair(needs, needs - 1)) << short_by_one.result.out;
  EXPECT_EQ(short_by_one.result.out,
            "FaxCrier needs " + std::to_string(needs) + " KiB of conventional memory, " + std::to_string(needs - 1) +
                " KiB are free\r\n");
  EXPECT_EQ(short_by_one.result.errorlevel, 253);
  EXPECT_EQ(short_by_one.after, short_by_one.before);
}

// DOS loads only the start-up code, a few KiB: with as little as 16 KiB
// free the program still says what it needs, ends with 253 and touches no
// file, instead of DOS refusing to load it and the batch seeing the
// errorlevel of the program before.
TEST_P(DosMemory, WithSixteenKiBFreeTheProgramStillSaysWhatItNeeds) {
  const Rig way = GetParam();
  SKIP_WITHOUT_RIG(way);
  LoadfixRun probe = RunLeaving(way, kProbeFreeKib);
  auto [needs, free_kib] = MemoryLine(probe.result.out);
  ASSERT_GT(needs, 0) << probe.result.out << probe.result.log;
  LoadfixRun tight = RunLeaving(way, kProbeFreeKib - (free_kib - 16));
  auto [needs_then, free_then] = MemoryLine(tight.result.out);
  EXPECT_EQ(needs_then, needs) << tight.result.out << tight.result.log;
  EXPECT_LE(free_then, 16);
  EXPECT_EQ(tight.result.errorlevel, 253);
  EXPECT_EQ(tight.after, tight.before);
  std::printf("%s: with 16 KiB free: %s", testing::RigName(way).c_str(), tight.result.out.c_str());
}

INSTANTIATE_TEST_SUITE_P(Ways, DosMemory, ::testing::ValuesIn(testing::kEveryRig), RigCaseName);

// Where the XMS host has no memory free (XMSHOG.COM took it all; DOSBox's
// VCPI server takes its pages from the same memory), the raw and the VCPI
// way keep the image, heap and stack in conventional memory, as on DOS
// without XMS (VCPI: with the 12 KiB of its page tables), and run there
// with what the line names.
class DosMemoryWithoutXms : public ::testing::TestWithParam<Rig> {};

TEST_P(DosMemoryWithoutXms, TheImageStaysInConventionalMemoryAndRunsThere) {
  const Rig way = GetParam();
  SKIP_WITHOUT_RIG(way);
  LoadfixRun probe = RunLeaving(way, kProbeFreeKib, true);
  auto [needs, free_kib] = MemoryLine(probe.result.out);
  ASSERT_GT(needs, 64) << probe.result.out << probe.result.log;
  EXPECT_LE(needs, way.way == Way::kVcpi ? 159 + 12 : 159);
  EXPECT_EQ(probe.result.errorlevel, 253);
  std::printf("%s without free XMS: FaxCrier needs %d KiB\n", testing::RigName(way).c_str(), needs);
  LoadfixRun fits = RunLeaving(way, kProbeFreeKib + (needs - free_kib), true);
  EXPECT_EQ(fits.result.errorlevel, 0) << fits.result.out;
  EXPECT_TRUE(fits.after.count("c/FD/NETMAIL/18.MSG"));
}

// A DPMI host whose own memory is too small for the image (DPMIHOST /L,
// a pool of 64 KiB) refuses it; the program then takes DOS memory through
// the host for it and runs there. Where DOS has too little, the line,
// written as the host's client, names the real-mode part and the image,
// and that much is enough.
class DosMemoryWithoutDpmiMemory : public ::testing::TestWithParam<Rig> {};

TEST_P(DosMemoryWithoutDpmiMemory, TheHostsDosMemoryTakesTheImageAsTheLineNamesIt) {
  const Rig way = GetParam();
  SKIP_WITHOUT_RIG(way);
  // Enough for the real-mode part, not for the image beside it.
  const int probe_kib = 100;
  LoadfixRun probe = RunLeaving(way, probe_kib, false, " /L");
  auto [needs, free_kib] = MemoryLine(probe.result.out);
  ASSERT_GT(needs, 64) << probe.result.out << probe.result.log;
  EXPECT_EQ(probe.result.errorlevel, 253);
  EXPECT_EQ(probe.after, probe.before);
  EXPECT_NE(probe.result.host.find("0501h/8013h"), std::string::npos) << probe.result.host;
  std::printf("%s with a small host: FaxCrier needs %d KiB\n", testing::RigName(way).c_str(), needs);
  const int enough = probe_kib + (needs - free_kib);
  LoadfixRun fits = RunLeaving(way, enough, false, " /L");
  EXPECT_EQ(fits.result.errorlevel, 0) << fits.result.out;
  EXPECT_TRUE(fits.after.count("c/FD/NETMAIL/18.MSG"));
  EXPECT_EQ(fits.result.host, "DPMIHOST: 1 clients, 1 refused 0501h/8013h\r\n");
}

INSTANTIATE_TEST_SUITE_P(Ways, DosMemoryWithoutDpmiMemory,
                         ::testing::Values(Rig{Engine::kDosbox, Way::kDpmi}, Rig{Engine::kDosbox, Way::kDpmiOverVcpi}),
                         RigCaseName);

INSTANTIATE_TEST_SUITE_P(Ways, DosMemoryWithoutXms,
                         ::testing::Values(Rig{Engine::kDosbox, Way::kReal}, Rig{Engine::kDosbox, Way::kVcpi}),
                         RigCaseName);

}  // namespace
}  // namespace fc
