// One suite of the file services' promises (file_system_contract_cases.h),
// run against the host file system (in a temporary directory mapped as
// drives C: and D:) and the in-memory one, so the test double cannot drift
// from the real thing. The DOS tests run the same cases on DOS's own.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <memory>
#include <map>
#include <set>

#include "platform/dos_terms.h"
#include "platform/file_system_contract_cases.h"
#include "platform/host/file_system.h"
#include "platform/memory/file_system.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

using contract::FileSystemContract;
using contract::kOutsideBytes;
using contract::Special;
using contract::World;
using contract::WorldFactory;

class MemoryWorld : public World {
 public:
  MemoryWorld() { mem_.AddDrive('D'); }
  FileSystem& fs() override { return mem_; }
  void AddDir(const std::string& path) override { mem_.AddDir(path); }
  void AddFile(const std::string& path, const std::string& bytes) override { mem_.AddFile(path, bytes); }
  bool MakeReadOnly(const std::string& path) override {
    Reattribute(path, dos::kAttrReadOnly);
    return true;
  }
  bool SetDosAttributes(const std::string& path, uint8_t attrs) override {
    Reattribute(path, attrs);
    return true;
  }
  int WithSizeLimit(int64_t limit, const std::function<int()>& body) override {
    mem_.disk_free = limit;
    int result = body();
    mem_.disk_free = INT64_MAX;
    return result;
  }
  bool AddSpecial(const std::string& path, Special) override {
    mem_.AddSpecial(path);
    return true;
  }
  // Drive O: stands for the host outside the drives: no test path names it.
  bool AddLinkOutside(const std::string& path) override {
    mem_.AddFile("O:\\TARGET.TXT", kOutsideBytes);
    mem_.outside_drives.insert('O');
    mem_.AddSymlink(path, "O:\\TARGET.TXT");
    return true;
  }
  bool AddDanglingLink(const std::string& path) override {
    mem_.AddSymlink(path, "O:\\MISSING.TXT");
    return true;
  }
  bool AddHugeFile(const std::string& path, int64_t size) override {
    mem_.AddHugeFile(path, size);
    return true;
  }
  std::map<std::string, std::string> Outside() override {
    std::map<std::string, std::string> names;
    if (!mem_.Exists("O:\\")) return names;
    for (const auto& name : mem_.List("O:\\")) names[name] = mem_.FileBytes("O:\\" + name).value_or("<dir>");
    return names;
  }

 private:
  void Reattribute(const std::string& path, uint8_t attrs) {
    std::string bytes = mem_.FileBytes(path).value_or("");
    mem_.AddFile(path, bytes, attrs);
  }
  MemoryFileSystem mem_;
};

class HostWorld : public World {
 public:
  HostWorld() {
    mkdir((tmp_ / "c").c_str(), 0755);
    mkdir((tmp_ / "d").c_str(), 0755);
    mkdir((tmp_ / "outside").c_str(), 0755);
    fs_ = std::make_unique<HostFileSystem>(
        ParseDriveMap("C=" + tmp_.path() + "/c;d=" + tmp_.path() + "/d", "/"), tmp_.path() + "/c");
  }
  FileSystem& fs() override { return *fs_; }
  void AddDir(const std::string& path) override { mkdir(Host(path).c_str(), 0755); }
  void AddFile(const std::string& path, const std::string& bytes) override {
    testing::WriteHostFile(Host(path), bytes);
  }
  bool MakeReadOnly(const std::string& path) override { return chmod(Host(path).c_str(), 0444) == 0; }
  // The form DOS emulators and file servers write: "0x24" and a NUL.
  bool SetDosAttributes(const std::string& path, uint8_t attrs) override {
    char text[8];
    int n = std::snprintf(text, sizeof text, "0x%02X", attrs);
    return setxattr(Host(path).c_str(), "user.DOSATTRIB", text, static_cast<size_t>(n) + 1, 0) == 0;
  }
  int WithSizeLimit(int64_t limit, const std::function<int()>& body) override {
    pid_t pid = fork();
    if (pid == 0) {
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit rl {static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
      setrlimit(RLIMIT_FSIZE, &rl);
      _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool AddSpecial(const std::string& path, Special kind) override {
    std::string host = Host(path);
    switch (kind) {
      case Special::kFifo: return mkfifo(host.c_str(), 0666) == 0;
      case Special::kDevice: return mknod(host.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;  // as /dev/zero
      case Special::kSocket: {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        struct sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        if (fd < 0 || host.size() >= sizeof addr.sun_path) return false;
        std::memcpy(addr.sun_path, host.c_str(), host.size() + 1);
        bool bound = bind(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr) == 0;
        close(fd);
        return bound;
      }
    }
    return false;
  }
  bool AddLinkOutside(const std::string& path) override {
    testing::WriteHostFile(tmp_ / "outside/TARGET.TXT", kOutsideBytes);
    return symlink((tmp_ / "outside/TARGET.TXT").c_str(), Host(path).c_str()) == 0;
  }
  bool AddDanglingLink(const std::string& path) override {
    return symlink((tmp_ / "outside/MISSING.TXT").c_str(), Host(path).c_str()) == 0;
  }
  bool AddHugeFile(const std::string& path, int64_t size) override {
    testing::WriteHostFile(Host(path), "");
    return truncate(Host(path).c_str(), static_cast<off_t>(size)) == 0;
  }
  std::map<std::string, std::string> Outside() override {
    std::map<std::string, std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(tmp_ / "outside"))
      names[e.path().filename().string()] = testing::ReadHostFile(e.path().string());
    return names;
  }

 private:
  std::string Host(const std::string& dos) const {
    std::string host = tmp_.path() + (dos[0] == 'C' ? "/c" : "/d");
    for (char c : dos.substr(2)) host += c == '\\' ? '/' : c;
    return host;
  }
  testing::TempDir tmp_;
  std::unique_ptr<HostFileSystem> fs_;
};

INSTANTIATE_TEST_SUITE_P(
    BothFileSystems, FileSystemContract,
    ::testing::Values(WorldFactory([] { return std::unique_ptr<World>(std::make_unique<HostWorld>()); }),
                      WorldFactory([] { return std::unique_ptr<World>(std::make_unique<MemoryWorld>()); })),
    [](const ::testing::TestParamInfo<WorldFactory>& info) { return info.index == 0 ? "Host" : "Memory"; });

}  // namespace
}  // namespace fc
