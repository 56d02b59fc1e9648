// Every refusal of the host file system that waiting cannot cure comes at
// once as 5 and says why in a few plain words; only another program's
// hold is a sharing refusal (32). Rows that need root (another user, a
// device, an immutable file, a read-only mount) run in a child that drops
// its privileges or mounts for itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>

#include "platform/host/file_system.h"
#include "testing/file_flags.h"
#include "testing/in_child.h"
#include "testing/lock_holder.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

enum class RunAs { kTest, kNobody, kReadOnlyMount };

struct RefusalCase {
  const char* what;
  // Makes D:\E.DAT (host dir/E.DAT) the hostile entry; the reason it
  // cannot, or empty.
  std::function<std::string(const std::string& dir)> arrange;
  RunAs run_as;
  std::function<FileStatus(FileSystem&)> act;
  DosError code;
  const char* detail;
};

FileStatus OpenE(FileSystem& fs, uint8_t mode) {
  FileHandle h = kNoHandle;
  FileStatus e = fs.Open("D:\\E.DAT", mode, &h);
  if (e == dos::kOk) fs.Close(h);
  return e;
}
FileStatus Read(FileSystem& fs) { return OpenE(fs, dos::kModeReadDenyNone); }
FileStatus Write(FileSystem& fs) { return OpenE(fs, dos::kModeReadWriteDenyWrite); }

std::string File(const std::string& dir, mode_t mode = 0644) {
  testing::WriteHostFile(dir + "/E.DAT", "data");
  chmod((dir + "/E.DAT").c_str(), mode);
  return "";
}

TEST(HostRefusals, ComeAtOnceAndSayWhy) {
  testing::TempDir tmp;
  chmod(tmp.path().c_str(), 0755);  // so that nobody may look inside
  const RefusalCase cases[] = {
      {"a directory", [](const std::string& d) { return mkdir((d + "/E.DAT").c_str(), 0755) == 0 ? "" : "mkdir"; },
       RunAs::kTest, Read, dos::kAccessDenied, "a directory, not a regular file"},
      {"a FIFO", [](const std::string& d) { return mkfifo((d + "/E.DAT").c_str(), 0666) == 0 ? "" : "mkfifo"; },
       RunAs::kTest, Read, dos::kAccessDenied, "a FIFO, not a regular file"},
      {"a FIFO opened for writing", [](const std::string& d) { return mkfifo((d + "/E.DAT").c_str(), 0666) == 0 ? "" : "mkfifo"; },
       RunAs::kTest, Write, dos::kAccessDenied, "a FIFO, not a regular file"},
      {"a device", [](const std::string& d) {
         return mknod((d + "/E.DAT").c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0 ? "" : "only root makes a device";
       }, RunAs::kTest, Read, dos::kAccessDenied, "a character device, not a regular file"},
      {"a socket", [](const std::string& d) {
         std::string path = d + "/E.DAT";
         int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         struct sockaddr_un addr {};
         addr.sun_family = AF_UNIX;
         std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
         bool bound = bind(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr) == 0;
         close(fd);
         return bound ? "" : "no socket";
       }, RunAs::kTest, Write, dos::kAccessDenied, "a socket, not a regular file"},
      {"a symbolic link, opened for writing", [](const std::string& d) {
         File(d + "/..");
         return symlink("../E.DAT", (d + "/E.DAT").c_str()) == 0 ? "" : "symlink";
       }, RunAs::kTest, Write, dos::kAccessDenied, "a symbolic link"},
      {"a symbolic link, created over", [](const std::string& d) {
         return symlink("/nonexistent/E.DAT", (d + "/E.DAT").c_str()) == 0 ? "" : "symlink";
       }, RunAs::kTest, [](FileSystem& fs) {
         FileHandle h = kNoHandle;
         return fs.Create("D:\\E.DAT", dos::kModeCreate, &h);
       }, dos::kAccessDenied, "a symbolic link"},
      {"a read-only file", [](const std::string& d) { return File(d, 0444); },
       RunAs::kTest, Write, dos::kAccessDenied, "read-only"},
      {"a file of 4 GiB and more", [](const std::string& d) {
         File(d);
         return truncate((d + "/E.DAT").c_str(), (off_t{4} << 30) + 1) == 0 ? "" : "no sparse file";
       }, RunAs::kTest, Read, dos::kAccessDenied, "4 GiB or larger"},
      {"an immutable file", [](const std::string& d) {
         File(d);
         return testing::SetImmutable(d + "/E.DAT", true) ? "" : "the immutable flag needs root and ext4 or the like";
       }, RunAs::kTest, Write, dos::kAccessDenied, "not permitted (an immutable or append-only file)"},
      {"a file of another user", [](const std::string& d) { return File(d, 0600); },
       RunAs::kNobody, Read, dos::kAccessDenied, "permission denied"},
      {"a read-only file system", [](const std::string& d) { return File(d); },
       RunAs::kReadOnlyMount, Write, dos::kAccessDenied, "read-only file system"},
      {"an unmapped drive", [](const std::string& d) { return File(d); }, RunAs::kTest,
       [](FileSystem& fs) {
         FileHandle h = kNoHandle;
         return fs.Open("Q:\\E.DAT", dos::kModeReadDenyNone, &h);
       }, dos::kPathNotFound, "drive Q: is not mapped in FAXCRIER_DRIVES"},
      {"a file another open holds", [](const std::string& d) { return File(d); }, RunAs::kTest,
       [](FileSystem& fs) {
         FileHandle h = kNoHandle;
         fs.Open("D:\\E.DAT", dos::kModeReadWriteDenyWrite, &h);
         return Write(fs);
       }, dos::kSharingViolation, "held by another program in a conflicting sharing mode"},
      {"a file another open holds, deleted", [](const std::string& d) { return File(d); }, RunAs::kTest,
       [](FileSystem& fs) {
         FileHandle h = kNoHandle;
         fs.Open("D:\\E.DAT", dos::kModeReadDenyNone, &h);
         return fs.Delete("D:\\E.DAT");
       }, dos::kSharingViolation, "held open by another program"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = tmp / ("drive" + std::to_string(++n));
    mkdir(dir.c_str(), 0777);
    chmod(dir.c_str(), 0777);
    if (std::string why = c.arrange(dir); !why.empty()) {
      std::printf("  [ skipped ] %s: %s\n", c.what, why.c_str());
      continue;
    }
    std::string got = testing::InChild([&]() -> std::string {
      std::string why;
      if (c.run_as == RunAs::kNobody) why = testing::BecomeNobody();
      if (c.run_as == RunAs::kReadOnlyMount) why = testing::MountReadOnly(dir);
      if (!why.empty()) return "skip:" + why;
      HostFileSystem fs(ParseDriveMap("D=" + dir, "/"), "/");
      auto start = std::chrono::steady_clock::now();
      FileStatus e = c.act(fs);
      auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      return std::to_string(e.code()) + "|" + std::string(e.host_detail()) + "|" + std::to_string(ms.count());
    });
    testing::SetImmutable(dir + "/E.DAT", false);
    if (got.rfind("skip:", 0) == 0) {
      std::printf("  [ skipped ] %s: %s\n", c.what, got.c_str() + 5);
      continue;
    }
    size_t bar = got.find('|'), bar2 = got.rfind('|');
    ASSERT_NE(bar, std::string::npos) << got;
    EXPECT_EQ(got.substr(0, bar), std::to_string(c.code));
    EXPECT_EQ(got.substr(bar + 1, bar2 - bar - 1), c.detail);
    EXPECT_LT(std::stoi(got.substr(bar2 + 1)), 1000) << "the refusal was waited for";
  }
}

TEST(HostRefusals, ASuccessLeavesNoReasonBehind) {
  testing::TempDir tmp;
  testing::WriteHostFile(tmp / "E.DAT", "data");
  mkdir((tmp / "DIR").c_str(), 0755);
  HostFileSystem fs(ParseDriveMap("D=" + tmp.path(), "/"), "/");
  FileHandle h = kNoHandle;
  FileStatus refused = fs.Open("D:\\DIR", dos::kModeReadDenyNone, &h);
  EXPECT_EQ(refused, dos::kAccessDenied);
  EXPECT_EQ(refused.host_detail(), "a directory, not a regular file");
  EXPECT_EQ(fs.HostPathFor("D:\\DIR"), tmp.path() + "/DIR");
  FileStatus opened = fs.Open("D:\\E.DAT", dos::kModeReadDenyNone, &h);
  ASSERT_EQ(opened, dos::kOk);
  EXPECT_EQ(opened.host_detail(), "");
  // Neither a success nor the naming of a path leaves the old reason to a
  // later failure that has none of its own.
  char byte = 0;
  size_t got = 0;
  FileStatus unknown = fs.Read(h + 100, &byte, 1, &got);
  EXPECT_EQ(unknown, dos::kInvalidHandle);
  EXPECT_EQ(unknown.host_detail(), "");
  fs.Close(h);
}

// The host's words go with the failure they tell of, in its status, with
// the operation and the DOS path: a later call, failed or not, changes
// nothing of them. A write that the disk cuts short (here: the size limit
// of the process) says so in the host's words as well.
TEST(HostRefusals, TheHostsWordsTravelWithTheFailureTheyTellOf) {
  testing::TempDir tmp;
  testing::WriteHostFile(tmp / "NET/1.MSG", "one");
  testing::WriteHostFile(tmp / "NET/2.MSG", "two");
  mkdir((tmp / "DIR").c_str(), 0755);
  HostFileSystem fs(ParseDriveMap("D=" + tmp.path(), "/"), "/");
  auto told = [](const FileStatus& s) {
    return std::to_string(s.code()) + " " + std::to_string(static_cast<int>(s.op())) + " " + std::string(s.path()) +
           ": " + std::string(s.host_detail());
  };
  FileHandle h = kNoHandle;
  FileStatus opened = fs.Open("D:\\Dir", dos::kModeReadDenyNone, &h);
  FileStatus renamed = fs.Rename("D:\\NET\\1.MSG", "D:\\NET\\2.MSG");
  ASSERT_EQ(fs.Open("D:\\NET\\1.MSG", dos::kModeReadDenyNone, &h), dos::kOk);
  fs.Close(h);
  EXPECT_EQ(told(opened), "5 1 D:\\Dir: a directory, not a regular file");
  EXPECT_EQ(told(renamed), "80 9 D:\\NET\\1.MSG: exists");
  std::string written = testing::InChild([&]() -> std::string {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {10, 10};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return "no limit";
    FileHandle big = kNoHandle;
    if (fs.Create("D:\\NET\\Big.Dat", dos::kModeCreate, &big) != dos::kOk) return "no create";
    size_t put = 0;
    std::string data(100, 'x');
    FileStatus e = fs.Write(big, data.data(), data.size(), &put);
    fs.Close(big);
    return told(e);
  });
  EXPECT_EQ(written, "101 4 D:\\NET\\Big.Dat: too large for the file system or the size limit");
}

TEST(HostRefusals, WithNoDriveMappedEveryPathSaysSo) {
  HostFileSystem fs(ParseDriveMap("", "/"), "/tmp");
  FileHandle h = kNoHandle;
  FileStatus opened = fs.Open("ZFAX.CFG", dos::kModeReadDenyNone, &h);
  EXPECT_EQ(opened, dos::kPathNotFound);
  EXPECT_EQ(opened.host_detail(), "no drive is mapped: FAXCRIER_DRIVES is not set");
  EXPECT_EQ(fs.Create("\\2.MSG", dos::kModeCreate, &h), dos::kPathNotFound);
  DirEntry e;
  EXPECT_EQ(fs.Search("*.*", dos::kAttrAny)->Next(&e), dos::kPathNotFound);
  EXPECT_EQ(fs.FullPath("fd\\"), "C:\\FD\\");
}

}  // namespace
}  // namespace fc
