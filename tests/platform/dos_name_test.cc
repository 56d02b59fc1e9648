#include "platform/dos_name.h"

#include <gtest/gtest.h>

namespace fc {
namespace {

// The names as DOS's kernels and DOSBox read them: blanks at the end of
// the name part or the extension and a dot with nothing behind it are
// padding; a second dot names nothing.
TEST(DosReadName, ReadsEachNameInTheEightAndThreeFormAsDosDoes) {
  struct Case {
    const char* name;
    const char* read;  // nullptr: DOS finds nothing by it
  } cases[] = {
      {"FAX00012.FAX", "FAX00012.FAX"},
      {"FAX00012 .FAX", "FAX00012.FAX"},
      {"FAX00012.FAX ", "FAX00012.FAX"},
      {"ZFAX.", "ZFAX"},
      {"ZFAX ", "ZFAX"},
      {"ZFAX . ", "ZFAX"},
      {"*.MSG", "*.MSG"},
      {"*.", "*"},
      {"ZFAX..", nullptr},
      {"FAX00012.FAX.", nullptr},
      {"FAX00012.FAX  .", nullptr},
      {"A.B.C", nullptr},
      {".FAX", nullptr},
      {"   ", nullptr},
      {"...", nullptr},
  };
  for (const Case& c : cases) {
    std::optional<std::string> read = DosReadName(c.name);
    if (!c.read) {
      EXPECT_FALSE(read) << '"' << c.name << "\" read as \"" << read.value_or("") << '"';
      continue;
    }
    ASSERT_TRUE(read) << c.name;
    EXPECT_EQ(*read, c.read) << c.name;
  }
}

// 66 characters up to the file's name (the current directory's field
// with its NUL holds 67), 79 in all (80 with the NUL).
TEST(WithinDosPathLimits, TakesADirectoryOf66AndAPathOf79Characters) {
  const std::string dir66 = "D:\\" + std::string(63, 'Z');
  EXPECT_EQ(dir66.size(), 66u);
  EXPECT_TRUE(WithinDosPathLimits(dir66 + "\\FAX00012.FAX"));  // 79
  EXPECT_TRUE(WithinDosPathLimits(dir66));
  EXPECT_TRUE(WithinDosPathLimits(dir66 + "\\"));
  EXPECT_FALSE(WithinDosPathLimits(dir66 + "Z\\FAX.FAX"));  // a directory of 67
  EXPECT_FALSE(WithinDosPathLimits(dir66 + "Z\\"));
  EXPECT_FALSE(WithinDosPathLimits(dir66 + "\\FAX00012.FAXZ"));  // 80 in all
  EXPECT_TRUE(WithinDosPathLimits("D:\\"));
  EXPECT_TRUE(WithinDosPathLimits("D:\\" + std::string(76, 'Z')));  // a name in the root: its directory is D:
}

}  // namespace
}  // namespace fc
