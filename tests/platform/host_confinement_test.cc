// Paths kept inside the drives without the kernel's Landlock: resolved
// beneath each drive's root with openat2, or checked by the program.
// Every service that opens, creates, renames or deletes refuses a
// directory link that leads out (5) and changes nothing there; links
// that stay inside keep working.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/host/file_system.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

class PathsInsideTheDrives : public ::testing::TestWithParam<Confinement> {
 protected:
  // The drive's root is there before the file system opens it.
  bool MakeTree() {
    testing::WriteHostFile(tmp_ / "outside/ZF.TMP", "precious");
    testing::WriteHostFile(tmp_ / "d/ZFAX/INFAX/FAX00012.FAX", "fax");
    fs::create_directory_symlink(tmp_ / "outside", tmp_ / "d/ZFAX/TEMP");
    fs::create_directory_symlink("INFAX", tmp_ / "d/ZFAX/INBOX");
    fs::create_directory_symlink("../../outside", tmp_ / "d/ZFAX/UP");
    return true;
  }
  testing::TempDir tmp_;
  bool made_ = MakeTree();
  HostFileSystem fs_{ParseDriveMap("D=" + tmp_.path() + "/d", "/"), "/", GetParam()};
};

TEST_P(PathsInsideTheDrives, ALinkThatLeadsOutIsRefusedByEveryService) {
  FileHandle h = kNoHandle;
  for (const char* dir : {"D:\\ZFAX\\TEMP\\", "D:\\ZFAX\\UP\\"}) {
    const std::string file = std::string(dir) + "ZF.TMP";
    SCOPED_TRACE(file);
    EXPECT_EQ(fs_.Open(file, dos::kModeReadDenyNone, &h), dos::kAccessDenied);
    EXPECT_EQ(fs_.Open(file, dos::kModeReadWriteDenyWrite, &h), dos::kAccessDenied);
    EXPECT_EQ(fs_.Create(file, dos::kModeCreate, &h), dos::kAccessDenied);
    EXPECT_EQ(fs_.CreateNew(std::string(dir) + "18.TMP", dos::kModeCreate, &h), dos::kAccessDenied);
    EXPECT_EQ(fs_.Delete(file), dos::kAccessDenied);
    EXPECT_EQ(fs_.Rename(file, "D:\\ZFAX\\TAKEN.TMP"), dos::kAccessDenied);
    EXPECT_EQ(fs_.Rename("D:\\ZFAX\\INFAX\\FAX00012.FAX", std::string(dir) + "FAX.FAX"), dos::kAccessDenied);
    DirEntry entry;
    EXPECT_NE(fs_.Search(std::string(dir) + "*.*", dos::kAttrArchive)->Next(&entry), dos::kOk);
  }
  EXPECT_EQ(testing::ReadHostFile(tmp_ / "outside/ZF.TMP"), "precious");
  EXPECT_EQ(fs::directory_iterator(tmp_ / "outside")->path().filename(), "ZF.TMP");
  EXPECT_TRUE(testing::HostFileExists(tmp_ / "d/ZFAX/INFAX/FAX00012.FAX"));
}

TEST_P(PathsInsideTheDrives, ARelativeLinkThatStaysInsideItsDriveWorks) {
  FileHandle h = kNoHandle;
  ASSERT_EQ(fs_.Open("D:\\ZFAX\\INBOX\\FAX00012.FAX", dos::kModeReadDenyNone, &h), dos::kOk);
  fs_.Close(h);
  ASSERT_EQ(fs_.CreateNew("D:\\ZFAX\\INBOX\\18.TMP", dos::kModeCreate, &h), dos::kOk);
  fs_.Close(h);
  EXPECT_EQ(fs_.Rename("D:\\ZFAX\\INBOX\\18.TMP", "D:\\ZFAX\\INBOX\\18.MSG"), dos::kOk);
  EXPECT_TRUE(testing::HostFileExists(tmp_ / "d/ZFAX/INFAX/18.MSG"));
  EXPECT_EQ(fs_.Delete("D:\\ZFAX\\INBOX\\18.MSG"), dos::kOk);
  DirEntry entry;
  ASSERT_EQ(fs_.Search("D:\\ZFAX\\INBOX\\*.FAX", dos::kAttrArchive)->Next(&entry), dos::kOk);
  EXPECT_EQ(entry.name, "FAX00012.FAX");
}

INSTANTIATE_TEST_SUITE_P(WithoutLandlock, PathsInsideTheDrives,
                         ::testing::Values(Confinement::kBeneath, Confinement::kChecked),
                         [](const ::testing::TestParamInfo<Confinement>& info) {
                           return info.param == Confinement::kBeneath ? std::string("BeneathEachDrivesRoot")
                                                                      : std::string("CheckedByTheProgram");
                         });

}  // namespace
}  // namespace fc
