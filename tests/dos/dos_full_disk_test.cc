// A drive whose host disk is really full, for each place where the run
// commits something: the history entry, the last-caller record, the
// message before it gets its name, the report before the netmail reads it
// back, in DOSBox and on a full FAT disk under FreeDOS. DOSBox answers a
// write there as complete; the DOS program must
// still end as the Linux program ends on the same full disk: no message
// in the folder, no torn record, the same exit code.
//
// The full disk is a small tmpfs mounted over the drive's directory in a
// mount namespace of this test's own, filled up after the tree is written.
// That takes root; the test says so and skips without it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "mailer/inbound_history.h"
#include "sample_system.h"
#include "side_by_side.h"

namespace fc {
namespace {

constexpr const char* kFiller = "FILLER";

// Empty when this process can mount in a namespace of its own (made once,
// so that nothing it mounts is seen outside), else why not.
std::string PrivateMountsRefused() {
  static const std::string refused = [] {
    if (geteuid() != 0) return std::string("a full disk is a tmpfs mounted for the test, which takes root");
    if (unshare(CLONE_NEWNS) != 0) return "unshare(CLONE_NEWNS) refused: " + std::string(std::strerror(errno));
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return "making the mounts private refused: " + std::string(std::strerror(errno));
    return std::string();
  }();
  return refused;
}

// The tmpfs mounts of one test, taken away before its directory goes.
class Mounts {
 public:
  ~Mounts() {
    for (const auto& path : paths_) umount2(path.c_str(), MNT_DETACH);
  }
  void Tmpfs(const std::string& path) {
    ASSERT_EQ(mount("tmpfs", path.c_str(), "tmpfs", 0, "size=256k,mode=0755"), 0) << path << ": " << std::strerror(errno);
    paths_.push_back(path);
  }

 private:
  std::vector<std::string> paths_;
};

// Writes FILLER on the drive until its disk takes no more.
void FillUp(const std::string& drive_dir) {
  int fd = open((drive_dir + "/" + kFiller).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  std::string block(4096, 'f');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  while (write(fd, "f", 1) > 0) {
  }
  close(fd);
}

struct FullDiskCase {
  const char* name;
  char drive;  // the drive whose disk is full
  std::vector<std::string> args;
  size_t history_records;  // in INBOUND.HIS before the run
  int exit_code;           // the Linux program's
};

void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }

// 40 records end 16 bytes before the end of a 4 KiB page: the next one
// gets its first 16 bytes onto the disk and no more, a torn record unless
// the program takes them back.
constexpr size_t kTornRecord = 40;

const FullDiskCase kCases[] = {
    {"HistoryEntryTorn", 'c', {"D:\\ZFAX", "-H"}, kTornRecord, 101},
    {"HistoryEntryNothingStored", 'c', {"D:\\ZFAX", "-H"}, 0, 101},
    // A record rewritten in place takes no new room: it succeeds on both.
    {"LastCallerRecord", 'c', {"D:\\ZFAX", "-L"}, 0, 0},
    {"MessageBeforeItIsPublished", 'c', {"D:\\ZFAX", "-N"}, 0, 255},
    // The history entry goes in once the netmail is out: on a full disk
    // the netmail's header is the first write that runs short.
    {"WholeRunOnTheMailersDrive", 'c', {"D:\\ZFAX", "-H", "-L", "-N"}, kTornRecord, 255},
    {"ReportBeforeTheNetmailReadsIt", 'd', {"D:\\ZFAX", "-N"}, 0, 101},
    {"ReportKept", 'd', {"D:\\ZFAX", "-H", "-L"}, 0, 101},
};

// On FreeDOS the DOS program's drive is a small FAT16 disk whose every
// free cluster FILLER takes just before the machine boots: a write beyond
// the last cluster's slack fails as DOS fails it, with nothing written.
// `left` bytes stay free (whole clusters of 512 bytes).
void FillUpFatDrive(testing::DosRun& run, char drive, uint64_t left = 0) {
  const int index = drive - 'c';
  run.freedos_disk_mib[index] = 8;
  run.freedos_before_boot = [drive, left](const std::string& machine) {
    const std::string image = machine + "/" + drive + ".img";
    const std::string filler = machine + "/" + kFiller;
    testing::WriteHostFile(filler, "");
    std::filesystem::resize_file(filler, testing::FatDiskFree(image) - left);
    testing::RunTool("mcopy", {"-i", testing::ImageAt(image), filler, "::/"});
    EXPECT_EQ(testing::FatDiskFree(image), left);
  };
}

class DosFullDisk : public ::testing::TestWithParam<std::tuple<testing::Engine, FullDiskCase>> {};

TEST_P(DosFullDisk, TheDosProgramEndsAsTheLinuxProgramEndsOnAReallyFullDisk) {
  const testing::Engine engine = std::get<0>(GetParam());
  SKIP_WITHOUT_RIG((testing::Rig{engine, testing::Way::kReal}));
  if (std::string refused = PrivateMountsRefused(); !refused.empty()) GTEST_SKIP() << refused;
  const FullDiskCase& c = std::get<1>(GetParam());
  testing::TempDir dir;
  Mounts mounts;
  const std::string drive = std::string("/") + c.drive;
  testing::SideBySideScene scene;
  scene.args = c.args;
  scene.engine = engine;
  scene.change = [&c](samples::DosTree& tree) {
    tree.Put("C:\\FD\\INBOUND.HIS", std::string(c.history_records * kInboundHistoryRecordSize, 'h'));
  };
  // The Linux program's drive on a full tmpfs; DOSBox's too, FreeDOS's on
  // its own full FAT disk.
  const bool fat = engine == testing::Engine::kFreedos;
  scene.before_tree = [&](const std::string& root) {
    if (!fat || root == dir / "host") mounts.Tmpfs(root + drive);
  };
  scene.after_tree = [&](const std::string& root) {
    if (!fat || root == dir / "host") FillUp(root + drive);
  };
  if (fat) scene.dos_setup = [&c](testing::DosRun& run) { FillUpFatDrive(run, c.drive); };
  scene.ignored = {drive.substr(1) + "/" + kFiller};
  testing::SideBySideResult r = testing::RunSideBySide(scene, dir.path());
  testing::ExpectSameEnd(r, c.exit_code);
  // The full disk told alike on both standard errors ("writing ...: disk full").
  EXPECT_EQ(r.dos_err, testing::WithCrLf(testing::WithoutHostPath(r.linux_run.err)));
  std::printf("%s: exit %d, written:%s; DOS standard error: %s\n", c.name, r.linux_run.exit_code,
              testing::WrittenByRun(r).c_str(), r.dos_err.empty() ? "nothing\n" : r.dos_err.c_str());
}

INSTANTIATE_TEST_SUITE_P(Scenes, DosFullDisk,
                         ::testing::Combine(::testing::Values(testing::Engine::kDosbox, testing::Engine::kFreedos),
                                            ::testing::ValuesIn(kCases)),
                         [](const ::testing::TestParamInfo<DosFullDisk::ParamType>& info) {
                           return std::string(testing::EngineName(std::get<0>(info.param))) + "_" +
                                  std::get<1>(info.param).name;
                         });

// A few clusters free on the mailer's FAT drive, which no host disk shows
// (FreeDOS alone): the netmail (676 bytes) is published whole or not at
// all, then the history entry (one record) is appended whole or not at
// all; no work file is ever left in the folder. 512 bytes take neither,
// 1024 the netmail only, 2048 both.
struct NearlyFullCase {
  uint64_t free_bytes;
  int errorlevel;
  bool netmail, history_entry;
};

class DosNearlyFullDisk : public ::testing::TestWithParam<NearlyFullCase> {};

TEST_P(DosNearlyFullDisk, WhatFitsIsWrittenWholeAndNoWorkFileIsLeft) {
  SKIP_WITHOUT_RIG((testing::Rig{testing::Engine::kFreedos, testing::Way::kReal}));
  const NearlyFullCase& c = GetParam();
  testing::TempDir dir;
  samples::StandardSampleSystem().WriteToHost(dir.path());
  const std::string history_before = testing::ReadHostFile(dir / "c/FD/INBOUND.HIS");
  testing::DosRun run;
  run.root = dir.path();
  run.env = {{"FD", "C:\\FD"}};
  run.args = {"D:\\ZFAX", "-H", "-L", "-N"};
  run.engine = testing::Engine::kFreedos;
  FillUpFatDrive(run, 'c', c.free_bytes);
  testing::DosResult r = testing::RunDos(run);
  EXPECT_EQ(r.errorlevel, c.errorlevel) << r.out << r.log;
  if (c.errorlevel == 101) {
    EXPECT_NE(r.out.find("Runtime error 101 at "), std::string::npos) << r.out;
  }
  EXPECT_EQ(testing::HostFileExists(dir / "c/FD/NETMAIL/18.MSG"), c.netmail);
  const std::string history = testing::ReadHostFile(dir / "c/FD/INBOUND.HIS");
  EXPECT_EQ(history.size(), history_before.size() + (c.history_entry ? kInboundHistoryRecordSize : 0));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "c"))
    EXPECT_NE(entry.path().extension(), ".TMP") << entry.path() << " left behind";
  std::printf("%ju bytes free: errorlevel %d, netmail %s, history entry %s\n", std::uintmax_t(c.free_bytes),
              r.errorlevel, c.netmail ? "written" : "none", c.history_entry ? "written" : "none");
}

INSTANTIATE_TEST_SUITE_P(Clusters, DosNearlyFullDisk,
                         ::testing::Values(NearlyFullCase{512, 101, false, false}, NearlyFullCase{1024, 101, true, false},
                                           NearlyFullCase{2048, 0, true, true}),
                         [](const ::testing::TestParamInfo<NearlyFullCase>& info) {
                           return "Free" + std::to_string(info.param.free_bytes);
                         });

}  // namespace
}  // namespace fc
