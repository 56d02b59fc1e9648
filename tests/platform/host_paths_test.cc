#include "platform/host_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/host_file_system.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

TEST(DriveMap, TakesLettersInEitherCaseAndSkipsMalformedEntries) {
  DriveMap map = ParseDriveMap("C=/srv/fido/c;d=/srv/fax/;; x ;1=/bad;E=rel/dir;F=/a/../b", "/home/op");
  EXPECT_EQ(map.Of('C'), "/srv/fido/c");
  EXPECT_EQ(map.Of('D'), "/srv/fax");
  EXPECT_EQ(map.Of('d'), "/srv/fax");
  EXPECT_EQ(map.Of('E'), "/home/op/rel/dir");
  EXPECT_EQ(map.Of('F'), "/b");
  EXPECT_EQ(map.Of('X'), "");
  EXPECT_EQ(ParseDriveMap("", "/").Of('C'), "");
}

TEST(CurrentDrive, IsTheDeepestMappedDirectoryHoldingTheWorkingDirectory) {
  DriveMap map = ParseDriveMap("C=/srv;D=/srv/fax;E=/srv/faxes", "/");
  PathResolver inside(map, "/srv/fax/zfax/infax");
  EXPECT_EQ(inside.current_drive(), 3);
  EXPECT_EQ(inside.current_dir(), (std::vector<std::string>{"zfax", "infax"}));
  EXPECT_EQ(PathResolver::FullText(inside.Locate("..\\TEMP")), "D:\\ZFAX\\TEMP");
  EXPECT_EQ(PathResolver::FullText(inside.Locate("\\")), "D:\\");

  PathResolver other(map, "/srv/faxesX");
  EXPECT_EQ(other.current_drive(), 2);
  EXPECT_EQ(PathResolver::FullText(other.Locate("x")), "C:\\FAXESX\\X");
}

TEST(CurrentDrive, WithoutOneRootedPathsAreHostPaths) {
  PathResolver none(ParseDriveMap("D=/srv/fax", "/"), "/home/op");
  EXPECT_EQ(none.current_drive(), -1);
  EXPECT_EQ(PathResolver::FullText(none.Locate("\\etc\\FD\\")), "/etc/FD/");
  EXPECT_EQ(PathResolver::FullText(none.Locate("fd/..\\Bin")), "/home/op/Bin");
  EXPECT_EQ(PathResolver::FullText(none.Locate("d:\\zfax")), "D:\\ZFAX");
  EXPECT_EQ(none.Locate("C:\\FD").error, dos::kPathNotFound);
}

class HostNames : public ::testing::Test {
 protected:
  testing::TempDir tmp_;
};

TEST_F(HostNames, AnExactNameWinsElseTheFirstInByteOrder) {
  for (const char* name : {"abc.txt", "Abc.txt", "ABC.TXT"}) testing::WriteHostFile(tmp_ / name, name);
  EXPECT_EQ(MatchDirectoryEntry(tmp_.path(), "abc.txt"), "abc.txt");
  EXPECT_EQ(MatchDirectoryEntry(tmp_.path(), "aBC.txt"), "ABC.TXT");
  EXPECT_EQ(MatchDirectoryEntry(tmp_.path(), "New.Txt"), "New.Txt");
}

TEST_F(HostNames, AnUnmappedDriveIsPathNotFoundAndDirectoriesMatchAnyCase) {
  testing::WriteHostFile(tmp_ / "fax/ZFax/InFax/fax00012.fax", "fax");
  HostFileSystem fs(ParseDriveMap("D=" + tmp_.path() + "/fax", "/"), tmp_.path() + "/fax/ZFax");
  FileHandle h;
  EXPECT_EQ(fs.Open("C:\\ZFAX\\ZFAX.CFG", 64, &h), dos::kPathNotFound);
  ASSERT_EQ(fs.Open("D:\\ZFAX\\INFAX\\FAX00012.FAX", 64, &h), dos::kOk);
  fs.Close(h);
  ASSERT_EQ(fs.Open("infax\\FAX00012.FAX", 64, &h), dos::kOk);
  fs.Close(h);
  EXPECT_EQ(fs.FullPath("INFAX\\"), "D:\\ZFAX\\INFAX\\");
  std::string host;
  ASSERT_EQ(fs.HostPathOf("D:\\ZFAX\\TEMP\\ZF2.TMP", &host), dos::kOk);
  EXPECT_EQ(host, tmp_.path() + "/fax/ZFax/TEMP/ZF2.TMP");
}

}  // namespace
}  // namespace fc
