// The DOS tests' engines themselves: what a test relies on when it runs on
// FreeDOS in qemu, beyond what the scenes show. A machine that does not
// end is killed and shows its screen; the kernel's own version reaches the
// program's banner without VERSION=5.0; EATMEM.COM holds just the memory
// it is asked to, as LOADFIX does in DOSBox.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dos_engines.h"
#include "sample_system.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

using testing::Engine;
using testing::Rig;
using testing::Way;

const Rig kFreedosReal{Engine::kFreedos, Way::kReal};

testing::DosRun FreedosRun(const testing::TempDir& dir) {
  samples::StandardSampleSystem().WriteToHost(dir.path());
  testing::DosRun run;
  run.root = dir.path();
  run.env = {{"FD", "C:\\FD"}};
  run.engine = Engine::kFreedos;
  return run;
}

TEST(FreedosEngine, AMachineThatDoesNotEndIsKilledAndItsScreenComesBackInTheLog) {
  SKIP_WITHOUT_RIG(kFreedosReal);
  testing::TempDir dir;
  testing::DosRun run = FreedosRun(dir);
  run.tools["HANG.COM"] = "\xFA\xEB\xFE";  // cli; jmp $
  run.own_batch = {"@ECHO OFF", "ECHO The batch got this far.", "E:\\HANG.COM", "ECHO never > E:\\NEVER.TXT"};
  run.freedos_seconds = 30;
  testing::DosResult r = testing::RunDos(run);
  EXPECT_EQ(r.errorlevel, -1);
  EXPECT_NE(r.log.find("did not end within 30 s and was killed; its screen:\n"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("\nThe batch got this far.\n"), std::string::npos) << r.log;
  EXPECT_FALSE(r.files.count("NEVER.TXT"));
}

// Without VERSION=5.0 the kernel answers its own version, 7.10, and the
// run is the same otherwise.
TEST(FreedosEngine, TheKernelsOwnVersionReachesTheBanner) {
  SKIP_WITHOUT_RIG(kFreedosReal);
  testing::TempDir dir;
  testing::DosRun run = FreedosRun(dir);
  run.args = {"D:\\ZFAX", "-H", "-L", "-N"};
  run.freedos_version_5 = false;
  testing::DosResult r = testing::RunDos(run);
  EXPECT_EQ(r.errorlevel, 0) << r.out << r.log;
  EXPECT_EQ(r.out.rfind("\xFE\xFE\xFE FaxCrier 0.55P\xE1\r\n\xFE\xFE\xFE DOS 7.10 + \r\n", 0), 0u) << r.out;
  EXPECT_TRUE(testing::HostFileExists(dir / "c/FD/NETMAIL/18.MSG"));
}

// DOS's free paragraphs in MEMPROBE.COM's line ("DOS pppp ...").
long FreeParagraphs(const std::string& line) {
  return line.rfind("DOS ", 0) == 0 ? std::strtol(line.c_str() + 4, nullptr, 16) : -1;
}

// EATMEM 100 holds 100 KiB, EATMEM /L 100 leaves 100 KiB free, EATMEM /F
// gives back what they hold; bad command lines and too much are refused
// with their errorlevels.
TEST(FreedosEngine, EatmemHoldsOrLeavesTheKiBItIsAskedFor) {
  SKIP_WITHOUT_RIG(kFreedosReal);
  testing::TempDir dir;
  testing::DosRun run = FreedosRun(dir);
  run.tools["EATMEM.COM"] = testing::ReadHostFile(testing::DosToolPath("EATMEM.COM"));
  run.tools["MEMPROBE.COM"] = testing::ReadHostFile(testing::DosToolPath("MEMPROBE.COM"));
  run.own_batch = {"@ECHO OFF",
                   "E:\\MEMPROBE.COM > E:\\FREE0.TXT",
                   "E:\\EATMEM.COM 100 > E:\\EAT1.TXT",
                   "E:\\MEMPROBE.COM > E:\\FREE1.TXT",
                   "E:\\EATMEM.COM /L 100 > E:\\EAT2.TXT",
                   "E:\\MEMPROBE.COM > E:\\FREE2.TXT",
                   "E:\\EATMEM.COM 101 > E:\\EAT3.TXT",
                   "IF ERRORLEVEL 2 IF NOT ERRORLEVEL 3 ECHO 2 > E:\\LEVEL3.TXT",
                   "E:\\EATMEM.COM 1x > E:\\EAT4.TXT",
                   "IF ERRORLEVEL 1 IF NOT ERRORLEVEL 2 ECHO 1 > E:\\LEVEL4.TXT",
                   "E:\\EATMEM.COM /F > E:\\EAT5.TXT",
                   "E:\\MEMPROBE.COM > E:\\FREE5.TXT"};
  testing::DosResult r = testing::RunDos(run);
  const long before = FreeParagraphs(r.files["FREE0.TXT"]);
  ASSERT_GT(before, 0x1000) << r.log;
  // 100 KiB less, and EATMEM's environment (a copy of the shell's, a
  // few paragraphs), which stays beneath it.
  const long held = before - FreeParagraphs(r.files["FREE1.TXT"]) - 100 * 64;
  EXPECT_GE(held, 0);
  EXPECT_LE(held, 16);
  // What is left free is EATMEM's block beyond what it keeps: 100 KiB,
  // less the probe's own block and environment, which DOS put there.
  const long left = FreeParagraphs(r.files["FREE2.TXT"]);
  EXPECT_LE(left, 100 * 64) << r.files["FREE2.TXT"];
  EXPECT_GE(left, 100 * 64 - 128) << r.files["FREE2.TXT"];
  EXPECT_TRUE(r.files["EAT1.TXT"].empty() && r.files["EAT2.TXT"].empty());
  EXPECT_EQ(r.files["EAT3.TXT"], "EATMEM: not that much memory\r\n");
  EXPECT_TRUE(r.files.count("LEVEL3.TXT"));
  EXPECT_EQ(r.files["EAT4.TXT"], "EATMEM N holds N KiB; EATMEM /L N leaves N KiB free\r\n");
  EXPECT_TRUE(r.files.count("LEVEL4.TXT"));
  // EATMEM /F gives back both: DOS has free what it had before, but for
  // the headers of the blocks they split.
  const long given_back = FreeParagraphs(r.files["FREE5.TXT"]);
  EXPECT_TRUE(r.files["EAT5.TXT"].empty()) << r.files["EAT5.TXT"];
  EXPECT_LE(given_back, before) << r.files["FREE5.TXT"];
  EXPECT_GE(given_back, before - 8) << r.files["FREE5.TXT"];
  std::printf("free before %ld, after EATMEM 100 %ld, after EATMEM /L 100 %ld, after EATMEM /F %ld paragraphs\n",
              before, FreeParagraphs(r.files["FREE1.TXT"]), left, given_back);
}

}  // namespace
}  // namespace fc
