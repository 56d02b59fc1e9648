// Files the program creates on the host: plain files that it can write and
// delete again whatever the umask, never made through a symbolic link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/file_system.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

class HostCreatedFiles : public ::testing::Test {
 protected:
  void TearDown() override { umask(saved_); }
  mode_t Mode(const std::string& name) {
    struct stat st {};
    lstat((tmp_ / name).c_str(), &st);
    return st.st_mode & 07777;
  }
  testing::TempDir tmp_;
  mode_t saved_ = umask(022);
};

TEST_F(HostCreatedFiles, AreReadAndWrittenByTheirOwnerWhateverTheUmask) {
  for (mode_t mask : {mode_t{0222}, mode_t{0777}, mode_t{0077}, mode_t{022}}) {
    SCOPED_TRACE(mask);
    umask(mask);
    HostFileSystem fs(ParseDriveMap("D=" + tmp_.path(), "/"), "/");
    FileHandle h = kNoHandle;
    ASSERT_EQ(fs.Create("D:\\ZF.TMP", dos::kModeCreate, &h), dos::kOk);
    fs.Close(h);
    ASSERT_EQ(fs.CreateNew("D:\\2.TMP", dos::kModeCreate, &h), dos::kOk);
    fs.Close(h);
    EXPECT_EQ(Mode("ZF.TMP"), (0666 & ~mask) | 0600);
    EXPECT_EQ(Mode("2.TMP"), (0666 & ~mask) | 0600);
    // What a later run does with them.
    ASSERT_EQ(fs.Create("D:\\ZF.TMP", dos::kModeCreate, &h), dos::kOk);
    fs.Close(h);
    ASSERT_EQ(fs.Open("D:\\2.TMP", dos::kModeReadWriteDenyWrite, &h), dos::kOk);
    fs.Close(h);
    EXPECT_EQ(fs.Rename("D:\\2.TMP", "D:\\2.MSG"), dos::kOk);
    EXPECT_EQ(fs.Delete("D:\\ZF.TMP"), dos::kOk);
    EXPECT_EQ(fs.Delete("D:\\2.MSG"), dos::kOk);
  }
}

TEST_F(HostCreatedFiles, CreateOverAnExistingFileKeepsItsPermissions) {
  testing::WriteHostFile(tmp_ / "ZF.TMP", "old report");
  chmod((tmp_ / "ZF.TMP").c_str(), 0640);
  HostFileSystem fs(ParseDriveMap("D=" + tmp_.path(), "/"), "/");
  FileHandle h = kNoHandle;
  ASSERT_EQ(fs.Create("D:\\ZF.TMP", dos::kModeCreate, &h), dos::kOk);
  fs.Close(h);
  EXPECT_EQ(Mode("ZF.TMP"), 0640);
  EXPECT_EQ(testing::ReadHostFile(tmp_ / "ZF.TMP"), "");
}

TEST_F(HostCreatedFiles, ALinkAtTheNameIsNeverFollowedNorReplaced) {
  testing::WriteHostFile(tmp_ / "outside/passwd", "root:x:0:0");
  mkdir((tmp_ / "d").c_str(), 0755);
  symlink((tmp_ / "outside/passwd").c_str(), (tmp_ / "d/ZF.TMP").c_str());
  symlink((tmp_ / "outside/new").c_str(), (tmp_ / "d/2.MSG").c_str());
  testing::WriteHostFile(tmp_ / "d/2.TMP", "message");
  HostFileSystem fs(ParseDriveMap("D=" + tmp_.path() + "/d", "/"), "/");
  FileHandle h = kNoHandle;
  EXPECT_EQ(fs.Create("D:\\ZF.TMP", dos::kModeCreate, &h), dos::kAccessDenied);
  EXPECT_EQ(fs.Create("D:\\2.MSG", dos::kModeCreate, &h), dos::kAccessDenied);
  EXPECT_EQ(fs.CreateNew("D:\\2.MSG", dos::kModeCreate, &h), dos::kFileExists);
  EXPECT_EQ(fs.Rename("D:\\2.TMP", "D:\\2.MSG"), dos::kFileExists);
  EXPECT_EQ(fs.Rename("D:\\2.TMP", "D:\\ZF.TMP"), dos::kFileExists);
  EXPECT_EQ(fs.Delete("D:\\ZF.TMP"), dos::kAccessDenied);
  EXPECT_EQ(testing::ReadHostFile(tmp_ / "outside/passwd"), "root:x:0:0");
  EXPECT_FALSE(testing::HostFileExists(tmp_ / "outside/new"));
  EXPECT_EQ(testing::ReadHostFile(tmp_ / "d/2.TMP"), "message");
}

}  // namespace
}  // namespace fc
