// What DOS means, not what DOSBox says: a create or open that DOSBox
// refuses as if nothing were there (2, 3), where the name or its directory
// is there, ends the DOS program as the Linux program ends on the same
// tree; and a folder full of stale work files costs no DOS handles. On
// DOSBox and, where a FAT volume holds the tree, on FreeDOS, whose kernel
// gives DOS's own answers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <tuple>

#include "side_by_side.h"

namespace fc {
namespace {

struct ErrorCodeCase {
  const char* name;
  testing::SideBySideScene scene;
  int exit_code;
};

void PrintTo(const ErrorCodeCase& c, std::ostream* os) { *os << c.name; }

// A change made on the host after the tree is written: a mode, a directory.
testing::SideBySideScene AfterTree(std::function<void(const std::string& root)> after,
                                   std::vector<std::string> args = {"D:\\ZFAX", "-H", "-L", "-N"}) {
  testing::SideBySideScene scene;
  scene.after_tree = std::move(after);
  scene.args = std::move(args);
  return scene;
}

void Mode(const std::string& path, mode_t mode) { ASSERT_EQ(chmod(path.c_str(), mode), 0) << path; }

// A file or folder of the tree given `mode` after it is written.
testing::SideBySideScene WithMode(const std::string& rel, mode_t mode,
                                  std::vector<std::string> args = {"D:\\ZFAX", "-H", "-L", "-N"}) {
  testing::SideBySideScene scene = AfterTree([rel, mode](const std::string& root) { Mode(root + "/" + rel, mode); }, args);
  scene.needs_file_modes = true;
  return scene;
}

// N.TMP for every N from 18 on: work files that runs left behind.
void StaleWorkFiles(samples::DosTree& tree) {
  for (int n = 18; n < 18 + 130; ++n) tree.Put("C:\\FD\\NETMAIL\\" + std::to_string(n) + ".TMP", "");
}

const ErrorCodeCase kCases[] = {
    {"UnreadableLog", WithMode("d/ZFAX/ZFAXIN.LOG", 0), 5},
    {"UnreadableConfiguration", WithMode("d/ZFAX/ZFAX.CFG", 0), 5},
    {"DirectoryNamedAsTheNextWorkFile",
     AfterTree([](const std::string& root) { std::filesystem::create_directory(root + "/c/FD/NETMAIL/18.TMP"); }), 0},
    {"ReportNameIsADirectory",
     AfterTree([](const std::string& root) { std::filesystem::create_directory(root + "/d/ZFAX/TEMP/ZF.TMP"); }), 5},
    {"ReportFolderReadOnly", WithMode("d/ZFAX/TEMP", 0555), 5},
    {"ReportFolderReadOnlyWithReportKept", WithMode("d/ZFAX/TEMP", 0555, {"D:\\ZFAX", "-H", "-L"}), 5},
    // A message that cannot be created ends the run as a file not open (103),
    // and with -DEBUG with the create's own code.
    {"NetmailFolderReadOnly", WithMode("c/FD/NETMAIL", 0555), 103},
    {"NetmailFolderReadOnlyDebug", WithMode("c/FD/NETMAIL", 0555, {"D:\\ZFAX", "-N", "-DEBUG"}), 5},
    {"DirectoryNamedAsTheNextWorkFileDebug",
     AfterTree([](const std::string& root) { std::filesystem::create_directory(root + "/c/FD/NETMAIL/18.TMP"); },
               {"D:\\ZFAX", "-N", "-DEBUG"}),
     0},
    {"StaleWorkFilesAboveTheHighestMessage", testing::SceneWith(StaleWorkFiles), 0},
};

// On FreeDOS the cases whose tree DOS's FAT can hold: an unreadable file
// or a read-only folder is a host's mode with no FAT counterpart.
std::vector<ErrorCodeCase> FatCases() {
  std::vector<ErrorCodeCase> cases;
  for (const ErrorCodeCase& c : kCases)
    if (!c.scene.needs_file_modes) cases.push_back(c);
  return cases;
}

class DosErrorCodes : public ::testing::TestWithParam<std::tuple<testing::Engine, ErrorCodeCase>> {};

TEST_P(DosErrorCodes, TheDosProgramEndsAsTheLinuxProgramEnds) {
  const testing::Engine engine = std::get<0>(GetParam());
  SKIP_WITHOUT_RIG((testing::Rig{engine, testing::Way::kReal}));
  const ErrorCodeCase& c = std::get<1>(GetParam());
  SKIP_UNLESS_FILE_MODES_HOLD(c.scene);
  testing::TempDir dir;
  testing::SideBySideScene scene = c.scene;
  scene.engine = engine;
  testing::SideBySideResult r = testing::RunSideBySide(scene, dir.path());
  testing::ExpectSameEnd(r, c.exit_code);
  std::printf("%s: exit %d, written:%s\n", c.name, r.linux_run.exit_code, testing::WrittenByRun(r).c_str());
}

auto CaseName = [](const ::testing::TestParamInfo<DosErrorCodes::ParamType>& info) {
  return std::string(testing::EngineName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
};
INSTANTIATE_TEST_SUITE_P(Scenes, DosErrorCodes,
                         ::testing::Combine(::testing::Values(testing::Engine::kDosbox), ::testing::ValuesIn(kCases)),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(FatScenes, DosErrorCodes,
                         ::testing::Combine(::testing::Values(testing::Engine::kFreedos), ::testing::ValuesIn(FatCases())),
                         CaseName);

}  // namespace
}  // namespace fc
