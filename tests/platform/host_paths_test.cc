#include "platform/host/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/host/file_system.h"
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
  EXPECT_EQ(DosFullPathText(inside.Locate("..\\TEMP")), "D:\\ZFAX\\TEMP");
  EXPECT_EQ(DosFullPathText(inside.Locate("\\")), "D:\\");

  PathResolver other(map, "/srv/faxesX");
  EXPECT_EQ(other.current_drive(), 2);
  EXPECT_EQ(DosFullPathText(other.Locate("x")), "C:\\FAXESX\\X");
}

// A '\\' in a host directory's name is part of the name, whichever
// directory the drive is mapped at.
TEST(CurrentDrive, AHostNameWithABackslashStaysOneComponent) {
  for (const char* root : {"/", "/srv"}) {
    PathResolver resolver(ParseDriveMap(std::string("C=") + root, "/"), "/srv/a\\b");
    EXPECT_EQ(resolver.current_dir().back(), "a\\b") << root;
    EXPECT_EQ(resolver.HostPath(resolver.Locate("X")), "/srv/a\\b/X") << root;
  }
  EXPECT_EQ(ParseDriveMap("E=rel", "/home/a\\b").Of('E'), "/home/a\\b/rel");
}

TEST(CurrentDrive, OutsideEveryDriveItIsTheFirstMappedDriveAtItsRoot) {
  PathResolver outside(ParseDriveMap("F=/srv/fido;D=/srv/fax", "/"), "/");
  EXPECT_EQ(outside.current_drive(), 3);
  EXPECT_TRUE(outside.current_dir().empty());
  EXPECT_EQ(DosFullPathText(outside.Locate("\\etc\\FD\\")), "D:\\ETC\\FD\\");
  EXPECT_EQ(DosFullPathText(outside.Locate("fd/..\\..\\Bin")), "D:\\BIN");
  EXPECT_EQ(DosFullPathText(outside.Locate("2.MSG")), "D:\\2.MSG");
  EXPECT_EQ(outside.Locate("..\\..\\2.MSG").error, dos::kOk);
  EXPECT_EQ(outside.HostPath(outside.Locate("..\\..\\2.MSG")), "/srv/fax/2.MSG");
  EXPECT_EQ(outside.Locate("C:\\FD").error, dos::kPathNotFound);
}

TEST(CurrentDrive, WithNoDriveMappedEveryPathIsPathNotFound) {
  PathResolver none(ParseDriveMap("", "/"), "/home/op");
  for (const char* path : {"2.MSG", "\\FD\\SETUP.FD", "C:\\FD", "..\\etc\\passwd", ""}) {
    DosLocation where = none.Locate(path);
    EXPECT_EQ(where.error, dos::kPathNotFound) << path;
    EXPECT_EQ(DosFullPathText(where).substr(0, 3), "C:\\") << path;
  }
}

struct DriveMapCase {
  const char* what;
  std::string text;   // "@" stands for an existing directory
  std::string problem;  // a part of the line; empty: accepted
};

TEST(DriveMap, AMalformedValueIsNamedInOneLine) {
  testing::TempDir tmp;
  testing::WriteHostFile(tmp / "file", "");
  const std::string dir = tmp.path();
  const DriveMapCase cases[] = {
      {"two drives", "C=@;d=@/", ""},
      {"blanks, empty entries and a trailing ';'", " C=@;; D=@;", ""},
      {"empty", "", "FAXCRIER_DRIVES is empty"},
      {"only separators", " ; ;", "FAXCRIER_DRIVES maps no drive"},
      {"an entry without '='", "C=@;D", "entry \"D\" has no '='"},
      {"a path without letter", "/srv/fido", "entry \"/srv/fido\" has no '='"},
      {"a digit for a letter", "1=@", "\"1\" is not a drive letter A-Z"},
      {"two letters", "CD=@", "\"CD\" is not a drive letter A-Z"},
      {"no letter", "=@", "\"\" is not a drive letter A-Z"},
      {"a letter beyond Z", "\xC4=@", "is not a drive letter A-Z"},
      {"no directory", "C=", "entry \"C=\" names no directory"},
      {"a relative directory", "C=srv/fido", "srv/fido is not an absolute path"},
      {"a missing directory", "C=@/none", "/none: no such file or directory"},
      {"a file for a directory", "C=@/file", "/file is not a directory"},
      {"a letter twice", "C=@;c=@", "maps drive C: twice"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, dir);
    std::string problem = DriveMapProblem(text);
    if (c.problem.empty()) {
      EXPECT_EQ(problem, "") << c.what;
      continue;
    }
    EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << c.what;
    EXPECT_EQ(problem.rfind("FAXCRIER_DRIVES", 0), 0u) << c.what << ": " << problem;
  }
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
  EXPECT_EQ(fs.HostPathFor("D:\\ZFAX\\TEMP\\ZF2.TMP"), tmp_.path() + "/fax/ZFax/TEMP/ZF2.TMP");
  EXPECT_EQ(fs.HostPathFor("C:\\ZFAX\\ZFAX.CFG"), "");
}

// DOS reads each name in its eight-and-three form before it looks the
// name up, on every path of every service: the blanks at the end of the
// name part or the extension and a dot with nothing behind it go, and a
// name with a second dot is found by nothing, even where the host holds
// an entry of that spelling.
TEST_F(HostNames, EachNameIsReadAsDosReadsIt) {
  testing::WriteHostFile(tmp_ / "d/ZFAX/INFAX/FAX00012.FAX", "fax");
  testing::WriteHostFile(tmp_ / "d/ZFAX/INFAX/FAX00012.FAX.", "a name DOS cannot give");
  HostFileSystem fs(ParseDriveMap("D=" + tmp_.path() + "/d", "/"), "/");
  FileHandle h = kNoHandle;
  for (const char* path : {"D:\\ZFAX\\INFAX\\FAX00012.FAX ", "D:\\ZFAX.\\INFAX\\FAX00012.FAX",
                           "D:\\ZFAX . \\INFAX \\FAX00012 .FAX"}) {
    ASSERT_EQ(fs.Open(path, dos::kModeReadDenyNone, &h), dos::kOk) << path;
    fs.Close(h);
    EXPECT_EQ(fs.FullPath(path), "D:\\ZFAX\\INFAX\\FAX00012.FAX") << path;
  }
  const std::pair<const char*, DosError> unread[] = {
      {"D:\\ZFAX\\INFAX\\FAX00012.FAX.", dos::kFileNotFound},
      {"D:\\ZFAX\\INFAX\\FAX00012.FAX  .", dos::kFileNotFound},
      {"D:\\ZFAX..\\INFAX\\FAX00012.FAX", dos::kPathNotFound},
      {"D:\\ZFAX\\INFAX.. \\FAX00012.FAX", dos::kPathNotFound},
  };
  for (const auto& [path, error] : unread) {
    FileStatus opened = fs.Open(path, dos::kModeReadDenyNone, &h);
    EXPECT_EQ(opened, error) << path;
    EXPECT_NE(opened.host_detail().find("DOS finds nothing by"), std::string::npos) << opened.host_detail();
    DirEntry entry;
    EXPECT_EQ(fs.Search(path, dos::kAttrAny)->Next(&entry), error) << path;
  }
  EXPECT_EQ(fs.FullPath("D:\\ZFAX.\\"), "D:\\ZFAX\\");
  ASSERT_EQ(fs.CreateNew("D:\\ZFAX.\\TEMP.MSG  ", dos::kModeCreate, &h), dos::kOk);
  fs.Close(h);
  EXPECT_TRUE(testing::HostFileExists(tmp_ / "d/ZFAX/TEMP.MSG"));
  EXPECT_EQ(fs.Delete("D:\\ZFAX\\TEMP.MSG."), dos::kFileNotFound);
  EXPECT_EQ(fs.Delete("D:\\ZFAX\\TEMP .MSG "), dos::kOk);
  std::unique_ptr<DirSearch> search = fs.Search("D:\\ZFAX.\\INFAX \\*.FAX", dos::kAttrArchive);
  DirEntry entry;
  ASSERT_EQ(search->Next(&entry), dos::kOk);
  EXPECT_EQ(entry.name, "FAX00012.FAX");
}

// DOS takes a directory of 66 characters and a path of 79: a longer one
// is path not found on the host too, though the host could reach it.
TEST_F(HostNames, APathLongerThanDosTakesIsPathNotFound) {
  const std::string deep = std::string(63, 'Z');  // D:\ and 63: a directory of 66
  testing::WriteHostFile(tmp_ / ("d/" + deep + "/FAX00012.FAX"), "fax");
  testing::WriteHostFile(tmp_ / ("d/" + deep + "Z/FAX.FAX"), "fax");
  testing::WriteHostFile(tmp_ / ("d/" + deep + "/FAX00012.FAXZ"), "fax");
  HostFileSystem fs(ParseDriveMap("D=" + tmp_.path() + "/d", "/"), "/");
  FileHandle h = kNoHandle;
  ASSERT_EQ(fs.Open("D:\\" + deep + "\\FAX00012.FAX", dos::kModeReadDenyNone, &h), dos::kOk);
  fs.Close(h);
  for (const std::string& path : {"D:\\" + deep + "Z\\FAX.FAX", "D:\\" + deep + "\\FAX00012.FAXZ"}) {
    FileStatus opened = fs.Open(path, dos::kModeReadDenyNone, &h);
    EXPECT_EQ(opened, dos::kPathNotFound) << path;
    EXPECT_EQ(opened.host_detail(), "longer than DOS takes a path: 66 characters before the last backslash, 79 in all");
  }
}

// The sysop may link directories into a drive's tree: they are followed.
// ".." still stops at the drive's root, whatever link led below it.
TEST_F(HostNames, DirectoryLinksInADriveAreFollowedAndDotDotStopsAtItsRoot) {
  testing::WriteHostFile(tmp_ / "elsewhere/netmail/1.MSG", "one");
  mkdir((tmp_ / "c").c_str(), 0755);
  mkdir((tmp_ / "c/FD").c_str(), 0755);
  symlink((tmp_ / "elsewhere/netmail").c_str(), (tmp_ / "c/FD/NETMAIL").c_str());
  testing::WriteHostFile(tmp_ / "secret", "keep");
  HostFileSystem fs(ParseDriveMap("C=" + tmp_.path() + "/c", "/"), "/");
  FileHandle h = kNoHandle;
  ASSERT_EQ(fs.Open("C:\\FD\\NETMAIL\\1.MSG", dos::kModeReadWriteDenyWrite, &h), dos::kOk);
  fs.Close(h);
  ASSERT_EQ(fs.CreateNew("C:\\FD\\NETMAIL\\2.MSG", dos::kModeCreate, &h), dos::kOk);
  fs.Close(h);
  EXPECT_TRUE(testing::HostFileExists(tmp_ / "elsewhere/netmail/2.MSG"));
  EXPECT_EQ(fs.FullPath("C:\\FD\\NETMAIL\\..\\..\\..\\..\\SECRET"), "C:\\SECRET");
  EXPECT_EQ(fs.Create("C:\\FD\\NETMAIL\\..\\..\\..\\SECRET", dos::kModeCreate, &h), dos::kOk);
  fs.Close(h);
  EXPECT_EQ(testing::ReadHostFile(tmp_ / "secret"), "keep");
  EXPECT_TRUE(testing::HostFileExists(tmp_ / "c/SECRET"));
}

}  // namespace
}  // namespace fc
