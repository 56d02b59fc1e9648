#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fc {
namespace {

using namespace std::string_literals;

struct ResolveCase {
  std::string path;
  std::string full;  // DosFullPathText of the result
  std::vector<std::string> parts;
};

// Current drive D: (3), current directory \ZFAX\InFax.
TEST(ResolveDosPath, TakesDriveAndDirectoryFromThePathOrTheCurrentOnes) {
  const std::vector<std::string> cwd{"ZFAX", "InFax"};
  const ResolveCase cases[] = {
      {"FAX00012.FAX", "D:\\ZFAX\\INFAX\\FAX00012.FAX", {"ZFAX", "InFax", "FAX00012.FAX"}},
      {"\\FD\\Setup.Fd", "D:\\FD\\SETUP.FD", {"FD", "Setup.Fd"}},
      {"c:\\FD", "C:\\FD", {"FD"}},
      {"D:TEMP", "D:\\ZFAX\\INFAX\\TEMP", {"ZFAX", "InFax", "TEMP"}},
      {"C:TEMP", "C:\\TEMP", {"TEMP"}},  // only the current drive has a current directory
      {"/fd//netmail/", "D:\\FD\\NETMAIL\\", {"fd", "netmail"}},
      {"..\\.\\TEMP\\..\\..\\..\\..\\BIN", "D:\\BIN", {"BIN"}},
      {"C:\\..", "C:\\", {}},
      {"", "D:\\ZFAX\\INFAX", {"ZFAX", "InFax"}},
      {"\\", "D:\\", {}},
      {"C:\\FD\\SETUP.FD\0.BAK"s, "C:\\FD\\SETUP.FD", {"FD", "SETUP.FD"}},
      {"C:\\FD\0\\X"s, "C:\\FD", {"FD"}},
  };
  for (const auto& c : cases) {
    DosPath where = ResolveDosPath(c.path, 3, cwd);
    EXPECT_EQ(DosFullPathText(where), c.full) << c.path;
    EXPECT_EQ(where.parts, c.parts) << c.path;
  }
}

TEST(ResolveDosPath, KeepsATrailingSeparatorAndSearchesTheDirectoryForNoName) {
  DosPath dir = ResolveDosPath("C:\\NET\\", 2, {});
  EXPECT_TRUE(dir.trailing_separator);
  EXPECT_EQ(TakeSearchName(dir), "");
  EXPECT_EQ(DosFullPathText(dir), "C:\\NET\\");

  DosPath pattern = ResolveDosPath("C:\\NET\\*.Msg", 2, {});
  EXPECT_EQ(TakeSearchName(pattern), "*.Msg");
  EXPECT_EQ(pattern.parts, std::vector<std::string>{"NET"});

  DosPath root = ResolveDosPath("C:", 2, {});
  EXPECT_EQ(TakeSearchName(root), "");
  EXPECT_EQ(DosFullPathText(root), "C:\\");
}

TEST(SplitComponents, GivesTheNamesBetweenAnyOfTheSeparators) {
  EXPECT_EQ(SplitComponents("\\a//b\\c\\", kDosSeparators), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(SplitComponents("/srv/a\\b", "/"), (std::vector<std::string>{"srv", "a\\b"}));
  EXPECT_TRUE(SplitComponents("\\/", kDosSeparators).empty());
}

}  // namespace
}  // namespace fc
