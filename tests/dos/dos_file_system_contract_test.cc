// The file-system contract cases on the third file system, DOS's own:
// FSCHECK.EXE (built beside FAXCRIER.EXE from the same cases) runs each of
// them inside DOSBox, and on FreeDOS's FAT disks, on empty drives and
// prints its outcome. A case that
// DOS cannot set up (a link, a FIFO, hidden or read-only bits in DOSBox,
// sharing without SHARE, names longer than 8.3) is skipped there with its
// reason; every other promise must hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "dos_engines.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

std::string FsCheckExe() {
  std::string exe = testing::kDosExe;
  size_t slash = exe.rfind('/');
  return exe.substr(0, slash + 1) + "FSCHECK.EXE";
}

// Lines that begin with `marker`, without it.
std::vector<std::string> LinesAfter(const std::string& out, const std::string& marker) {
  std::vector<std::string> found;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(marker, 0) == 0) found.push_back(line.substr(marker.size()));
  }
  return found;
}

// FSCHECK.EXE's output for a failure message, its skip markers spelled
// otherwise: ctest takes "[  SKIPPED ]" anywhere in a test's output for a
// skip, which would hide the failure.
std::string Shown(std::string out) {
  const std::string marker = "[  SKIPPED ]";
  for (size_t at = out.find(marker); at != std::string::npos; at = out.find(marker, at + 1))
    out.replace(at, marker.size(), "[  skipped ]");
  return out;
}

// Where FreeDOS's kernel answers otherwise than DOSBox and the host: "..",
// above a drive's root, is refused as path not found (3) instead of
// staying at the root (D:\..\ZFAX\X), and an open of a directory's name
// with its backslash (C:\FD\, a path cut at the NUL behind it) is refused
// as path not found (3) instead of access denied (5). The DOS platform
// passes both to DOS as they are; on FreeDOS these promises do not hold
// and the test says so by name, so a change on either side shows here.
const std::set<std::string> kFreedosAnswersOtherwise = {"NamesMatchWithoutRegardToCaseAndDotsAreResolved",
                                                        "APathEndsAtItsFirstNulInEveryService"};

class DosFileSystemContract : public ::testing::TestWithParam<testing::Engine> {};

TEST_P(DosFileSystemContract, EveryPromiseThatDosCanShowHoldsOnDosOwnFileSystem) {
  SKIP_WITHOUT_RIG((testing::Rig{GetParam(), testing::Way::kReal}));
  ASSERT_TRUE(testing::HostFileExists(FsCheckExe())) << FsCheckExe() << " is not built";
  testing::TempDir root;
  testing::DosRun run;
  run.root = root.path();
  run.exe = FsCheckExe();
  run.engine = GetParam();
  testing::DosResult result = testing::RunDos(run);
  const auto ran = LinesAfter(result.out, "[ RUN      ] ");
  const auto ok = LinesAfter(result.out, "[       OK ] ");
  const auto skipped = LinesAfter(result.out, "[  SKIPPED ] ");
  const auto failed = LinesAfter(result.out, "[  FAILED  ] ");
  // FSCHECK.EXE's errorlevel is the number of cases that failed.
  const size_t expected_failures = GetParam() == testing::Engine::kFreedos ? kFreedosAnswersOtherwise.size() : 0;
  EXPECT_EQ(result.errorlevel, static_cast<int>(expected_failures)) << Shown(result.out) << result.log;
  if (GetParam() == testing::Engine::kFreedos)
    EXPECT_EQ(std::set<std::string>(failed.begin(), failed.end()), kFreedosAnswersOtherwise) << Shown(result.out);
  else
    EXPECT_TRUE(failed.empty()) << Shown(result.out);
  for (const auto& line : failed) std::printf("  answered otherwise on FreeDOS: %s\n", line.c_str());
  EXPECT_EQ(ran.size(), ok.size() + skipped.size() + failed.size()) << "a case did not finish:\n" << Shown(result.out);
  EXPECT_GE(ok.size(), 12u) << Shown(result.out);
  for (const auto& line : skipped) std::printf("  skipped on DOS: %s\n", line.c_str());
  std::printf("DOS file system (%s): %zu cases, %zu hold, %zu skipped, %zu failed\n", testing::EngineName(GetParam()),
              ran.size(), ok.size(), skipped.size(), failed.size());
}

INSTANTIATE_TEST_SUITE_P(Engines, DosFileSystemContract,
                         ::testing::Values(testing::Engine::kDosbox, testing::Engine::kFreedos),
                         [](const ::testing::TestParamInfo<testing::Engine>& info) {
                           return std::string(testing::EngineName(info.param));
                         });

}  // namespace
}  // namespace fc
