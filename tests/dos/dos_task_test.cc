// TASK refused as DOS refuses it in a file name: a text with a character
// DOS reserves ends both programs at start-up with the same line and exit
// code 1, before either writes anything.
#include <gtest/gtest.h>

#include <string>

#include "side_by_side.h"

namespace fc {
namespace {

class DosTaskText : public ::testing::TestWithParam<const char*> {};

TEST_P(DosTaskText, ThatDosCannotTakeInANameEndsBothProgramsWith1AndWritesNothing) {
  SKIP_WITHOUT_DOSBOX();
  testing::SideBySideScene scene;
  scene.env["TASK"] = GetParam();
  testing::TempDir dir;
  testing::SideBySideResult r = testing::RunSideBySide(scene, dir.path());
  testing::ExpectSameEnd(r, 1);
  EXPECT_NE(r.linux_run.out.find("\xFE TASK " + std::string(GetParam()) + " cannot be part of a file name\n"),
            std::string::npos)
      << r.linux_run.out;
  EXPECT_EQ(testing::WrittenByRun(r), " nothing");
}

// Each named by the character's code: TASK=3; is Task_3_3B.
INSTANTIATE_TEST_SUITE_P(ReservedCharacters, DosTaskText, ::testing::Values("3;", "[1]", "1+2", "1.2"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           static const char kHex[] = "0123456789ABCDEF";
                           std::string name = "Task";
                           for (unsigned char c : std::string(info.param)) {
                             name += '_';
                             if (std::isalnum(c)) {
                               name += static_cast<char>(c);
                             } else {
                               name += kHex[c >> 4];
                               name += kHex[c & 15];
                             }
                           }
                           return name;
                         });

}  // namespace
}  // namespace fc
