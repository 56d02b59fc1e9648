// The DOS program's numbering inside DOSBox: the next free number from one
// pass over the folder's names, past the highest number and the wrap,
// past directories named as messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "dosbox_run.h"
#include "sample_system.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// "$7FFF.MSG" holds 32767, the highest number: the lowest free one follows,
// from 1 up, past 1, 2 and 17.MSG and past directories 3.MSG to 10.MSG,
// which are no messages but take their numbers.
TEST(DosNumbering, PastTheHighestNumberTheLowestFreeOnePastDirectoriesNamedAsMessages) {
  SKIP_WITHOUT_DOSBOX();
  samples::DosTree tree = samples::StandardSampleSystem();
  tree.Put("C:\\FD\\NETMAIL\\$7FFF.MSG", "the highest");
  for (int n = 3; n <= 10; ++n) tree.Dir("C:\\FD\\NETMAIL\\" + std::to_string(n) + ".MSG");
  testing::TempDir dir;
  tree.WriteToHost(dir.path());
  const std::string netmail = dir / "c/FD/NETMAIL";
  std::set<std::string> expected = Names(netmail);
  expected.insert("11.MSG");
  testing::DosRun run;
  run.root = dir.path();
  run.env = {{"FD", "C:\\FD"}};
  run.args = {"D:\\ZFAX", "-H", "-L", "-N"};
  testing::DosResult r = testing::RunInDosbox(run);
  EXPECT_EQ(r.errorlevel, 0) << r.log << r.out;
  EXPECT_EQ(Names(netmail), expected);
  EXPECT_GT(testing::ReadHostFile(netmail + "/11.MSG").size(), 190u);
}

}  // namespace
}  // namespace fc
