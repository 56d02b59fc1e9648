// Sharing against other processes that follow the marker-lock protocol.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "platform/host/file_system.h"
#include "testing/lock_holder.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

class HostSharing : public ::testing::Test {
 protected:
  HostSharing() : fs_(ParseDriveMap("D=" + tmp_.path(), "/"), "/") {
    testing::WriteHostFile(tmp_ / "ZFAX/ZFAXIN.LOG", "log");
  }
  DosError OpenLog(uint8_t mode) {
    FileHandle h;
    DosError e = fs_.Open("D:\\ZFAX\\ZFAXIN.LOG", mode, &h);
    if (e == dos::kOk) fs_.Close(h);
    return e;
  }
  testing::TempDir tmp_;
  HostFileSystem fs_;
};

TEST_F(HostSharing, AnotherProcessDenyingReadRefusesOurOpensUntilItLetsGo) {
  testing::LockHolder holder(tmp_ / "ZFAX/ZFAXIN.LOG", {{0, 2}});
  ASSERT_TRUE(holder.ok());
  EXPECT_EQ(OpenLog(dos::kModeReadDenyNone), dos::kSharingViolation);
  EXPECT_EQ(OpenLog(dos::kAccessWrite | dos::kShareDenyNone), dos::kOk);
  holder.Release();
  EXPECT_EQ(OpenLog(dos::kModeReadDenyNone), dos::kOk);
}

TEST_F(HostSharing, AnotherProcessWritingRefusesDenyWrite) {
  testing::LockHolder holder(tmp_ / "ZFAX/ZFAXIN.LOG", {{1}});
  ASSERT_TRUE(holder.ok());
  EXPECT_EQ(OpenLog(dos::kModeReadWriteDenyWrite), dos::kSharingViolation);
  EXPECT_EQ(OpenLog(dos::kModeReadDenyNone), dos::kOk);
}

// What another process sees of our open: which markers are held (bit k: B+k).
int MarkersSeenFromAnotherProcess(const std::string& path) {
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(path.c_str(), O_RDONLY);
    int seen = 0;
    for (int k = 0; k < 4; ++k) {
      struct flock probe {};
      probe.l_type = F_WRLCK;
      probe.l_whence = SEEK_SET;
      probe.l_start = (off_t{1} << 62) + k;
      probe.l_len = 1;
      if (fd >= 0 && fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) seen |= 1 << k;
    }
    _exit(seen);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(HostSharing, OurOpensShowTheirAccessAndDenialsToOtherProcesses) {
  const std::string log = tmp_ / "ZFAX/ZFAXIN.LOG";
  FileHandle h;
  ASSERT_EQ(fs_.Open("D:\\ZFAX\\ZFAXIN.LOG", dos::kModeReadWriteDenyWrite, &h), dos::kOk);
  EXPECT_EQ(MarkersSeenFromAnotherProcess(log), 0b1011);
  fs_.Close(h);
  ASSERT_EQ(fs_.Open("D:\\ZFAX\\ZFAXIN.LOG", dos::kModeReadDenyNone, &h), dos::kOk);
  EXPECT_EQ(MarkersSeenFromAnotherProcess(log), 0b0001);
  fs_.Close(h);
  ASSERT_EQ(fs_.Open("D:\\ZFAX\\ZFAXIN.LOG", dos::kAccessRead | dos::kShareDenyAll, &h), dos::kOk);
  EXPECT_EQ(MarkersSeenFromAnotherProcess(log), 0b1101);
  fs_.Close(h);
  EXPECT_EQ(MarkersSeenFromAnotherProcess(log), 0);
}

TEST_F(HostSharing, AGateHeldLongerThanAMomentIsASharingRefusal) {
  testing::LockHolder holder(tmp_ / "ZFAX/ZFAXIN.LOG", {{}, true});
  ASSERT_TRUE(holder.ok());
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(OpenLog(dos::kModeReadDenyNone), dos::kSharingViolation);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(150));
  EXPECT_LT(waited, std::chrono::milliseconds(1000));
}

}  // namespace
}  // namespace fc
