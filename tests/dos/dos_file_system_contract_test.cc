// The file-system contract cases on the third file system, DOS's own:
// FSCHECK.EXE (built beside FAXCRIER.EXE from the same cases) runs each of
// them inside DOSBox on empty drives and prints its outcome. A case that
// DOS cannot set up (a link, a FIFO, hidden or read-only bits in DOSBox,
// sharing without SHARE, names longer than 8.3) is skipped there with its
// reason; every other promise must hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "dosbox_run.h"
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

TEST(DosFileSystemContract, EveryPromiseThatDosCanShowHoldsOnDosOwnFileSystem) {
  SKIP_WITHOUT_DOSBOX();
  ASSERT_TRUE(testing::HostFileExists(FsCheckExe())) << FsCheckExe() << " is not built";
  testing::TempDir root;
  testing::DosRun run;
  run.root = root.path();
  run.exe = FsCheckExe();
  testing::DosResult result = testing::RunInDosbox(run);
  const auto ran = LinesAfter(result.out, "[ RUN      ] ");
  const auto ok = LinesAfter(result.out, "[       OK ] ");
  const auto skipped = LinesAfter(result.out, "[  SKIPPED ] ");
  const auto failed = LinesAfter(result.out, "[  FAILED  ] ");
  EXPECT_EQ(result.errorlevel, 0) << Shown(result.out) << result.log;
  EXPECT_TRUE(failed.empty()) << Shown(result.out);
  EXPECT_EQ(ran.size(), ok.size() + skipped.size() + failed.size()) << "a case did not finish:\n" << Shown(result.out);
  EXPECT_GE(ok.size(), 12u) << Shown(result.out);
  for (const auto& line : skipped) std::printf("  skipped on DOS: %s\n", line.c_str());
  std::printf("DOS file system: %zu cases, %zu hold, %zu skipped, %zu failed\n", ran.size(), ok.size(), skipped.size(),
              failed.size());
}

}  // namespace
}  // namespace fc
