// The DOS program and the Linux program on copies of the same scene: the
// same bytes in every file of the drives, the same console bytes (the
// Linux program's under FAXCRIER_CONSOLE=cp437, LF read as CR LF; a
// run-time error line up to its address, which is each program's own) and
// the same exit code. Both clocks are fixed at the same moment. Every scene
// runs on both engines, DOSBox and FreeDOS in qemu (a real DOS kernel on
// FAT16 disks), on each of the DOS program's ways to protected mode there:
// real mode, V86 mode under a VCPI server (DOSBox), a DPMI host on real
// mode, and the host over the VCPI server (DOSBox).
//
// Neither engine enforces sharing modes between programs (no SHARE): the
// waits for locked files stay covered by the in-memory platform's tests
// and the Linux end-to-end tests. Hidden and system bits are real on
// FreeDOS's FAT volumes only; DOSBox keeps none on its host folders (an
// xattr-hidden file shows 20h there).
#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "dos_engines.h"
#include "fax_files.h"
#include "mailer_files.h"
#include "sample_system.h"
#include "testing/run_binary.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

namespace fs = std::filesystem;
using samples::DosTree;

// Every file and directory below root, by its path relative to root.
std::map<std::string, std::string> TreeContents(const std::string& root) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string rel = fs::relative(entry.path(), root).string();
    contents[rel] = entry.is_directory() ? std::string("<dir>") : testing::ReadHostFile(entry.path().string());
  }
  return contents;
}

using testing::WithCrLf;
using testing::WithoutErrorAddress;

size_t FirstDifference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

// A few bytes around a position, printable ones as they are.
std::string Around(const std::string& bytes, size_t at) {
  std::string shown;
  for (size_t i = at >= 8 ? at - 8 : 0; i < bytes.size() && i < at + 8; ++i)
    shown += bytes[i] >= 0x20 && bytes[i] < 0x7F ? std::string(1, bytes[i]) : "\\x" + std::to_string(uint8_t(bytes[i]));
  return "\"" + shown + "\"";
}

struct Scene {
  const char* name;
  std::function<void(DosTree&)> change;  // what differs from the sample system
  std::map<std::string, std::string> env;
  std::vector<std::string> args;
  int exit_code;
};

void AddInterMail(DosTree& tree) {
  samples::SetupFields im{"C:\\IM", "C:\\IM\\NETMAIL", FidoAddress{2, 2448, 101, 0}, "Jane Sysop"};
  tree.Put("C:\\IM\\FD.SYS", samples::BuildSetupFile(im));
  tree.Put("C:\\IM\\INBOUND.HIS", "");
  tree.Put("C:\\IM\\LASTCALL.IM", samples::BuildLastCallerFile());
  tree.Dir("C:\\IM\\NETMAIL");
}

// A NUL right behind a backslash: the path ends at the backslash, as DOS
// reads it, so the directory named is the drive's root.
void NulInFaxDirectory(DosTree& tree) {
  tree.Put("D:\\ZFAX\\ZFAX.CFG", samples::BuildFaxConfig(0x0310, std::string("D:\\\0X", 5)));
}

void NulInNetmailFolder(DosTree& tree) {
  samples::SetupFields fd{"C:\\FD\\", std::string("C:\\\0X", 5), FidoAddress{2, 2448, 100, 0}, "Joe Sysop"};
  tree.Put("C:\\FD\\SETUP.FD", samples::BuildSetupFile(fd));
}

void AddTaskFiles(DosTree& tree) {
  tree.Put("C:\\FD\\INB3.HIS", "");
  tree.Put("C:\\FD\\LASTC3.FD", samples::BuildLastCallerFile());
}

const std::map<std::string, std::string> kFrontDoor = {{"FD", "C:\\FD"}, {"TZ", "CET-1"}};

const Scene kScenes[] = {
    {"SampleWithHistoryLastCallerAndNetmail", nullptr, kFrontDoor, {"D:\\ZFAX", "-H", "-L", "-N"}, 0},
    {"Debug", nullptr, kFrontDoor, {"D:\\ZFAX", "-H", "-L", "-N", "-DEBUG"}, 0},
    {"InterMail", AddInterMail, {{"IM", "C:\\IM"}}, {"D:\\ZFAX", "-H", "-L", "-N"}, 0},
    {"PointAddress", nullptr, kFrontDoor, {"D:\\ZFAX", "-N", "-A2:2448/100.7"}, 0},
    {"TaskNumber", AddTaskFiles, {{"FD", "C:\\FD"}, {"TASK", "3"}}, {"D:\\ZFAX", "-H", "-L", "-N"}, 0},
    {"FullRunWithoutNetmail", nullptr, kFrontDoor, {"D:\\ZFAX", "-H", "-L"}, 0},
    {"NoParameter", nullptr, kFrontDoor, {}, 1},
    {"NoConfiguration", [](DosTree& t) { t.Remove("D:\\ZFAX\\ZFAX.CFG"); }, kFrontDoor, {"D:\\ZFAX", "-N"}, 1},
    {"NoFaxFile", [](DosTree& t) { t.Remove("D:\\ZFAX\\INFAX\\FAX00012.FAX"); }, kFrontDoor,
     {"D:\\ZFAX", "-H", "-L", "-N"}, 2},
    {"EmptyLog", [](DosTree& t) { t.Put("D:\\ZFAX\\ZFAXIN.LOG", samples::BuildFaxLog({}, 0)); }, kFrontDoor,
     {"D:\\ZFAX", "-N"}, 5},
    {"LogCutShort",
     [](DosTree& t) {
       std::string log = t.files.at("D:\\ZFAX\\ZFAXIN.LOG").bytes;
       t.Put("D:\\ZFAX\\ZFAXIN.LOG", log.substr(0, log.size() - 100));
     },
     kFrontDoor, {"D:\\ZFAX", "-N"}, 100},
    {"BadAka", nullptr, kFrontDoor, {"D:\\ZFAX", "-N", "-A2:x/y.z"}, 0},
    {"NulAfterBackslashInFaxDirectory", NulInFaxDirectory, kFrontDoor, {"D:\\ZFAX", "-H", "-L", "-N"}, 1},
    {"NulAfterBackslashInNetmailFolder", NulInNetmailFolder, kFrontDoor, {"D:\\ZFAX", "-H", "-L", "-N"}, 103},
    {"ShortLastCaller", [](DosTree& t) { t.Put("C:\\FD\\LASTCALL.FD", std::string(223, 'l')); }, kFrontDoor,
     {"D:\\ZFAX", "-H", "-L", "-N"}, 1},
    {"NoHistory", [](DosTree& t) { t.Remove("C:\\FD\\INBOUND.HIS"); }, kFrontDoor, {"D:\\ZFAX", "-H", "-L", "-N"}, 1},
    // The netmail cannot be created: the history and the last caller stay
    // as they were, for the next run to announce the fax.
    {"NetmailFolderMissing", nullptr, kFrontDoor, {"D:\\ZFAX", "-H", "-L", "-NC:\\NOWHERE"}, 103},
};

// A file of the sample system made hidden or system (its archive bit kept).
std::function<void(DosTree&)> WithAttributes(const char* path, uint8_t attributes) {
  return [path, attributes](DosTree& t) { t.files.at(path).attributes = attributes; };
}

// Hidden and system bits, which DOS's searches and opens meet on a FAT
// volume as the Linux program meets them in user.DOSATTRIB. DOSBox keeps
// neither bit on its host folders: it gives these three their right end
// by luck (an open or an existence test does not care, and a create on a
// name that is there fails there too) ...
const Scene kAttributeScenes[] = {
    // The existence test matches every kind of entry, the opens open it.
    {"HiddenLog", WithAttributes("D:\\ZFAX\\ZFAXIN.LOG", 0x22), kFrontDoor, {"D:\\ZFAX", "-H", "-L", "-N"}, 0},
    {"HiddenConfiguration", WithAttributes("D:\\ZFAX\\ZFAX.CFG", 0x22), kFrontDoor, {"D:\\ZFAX", "-N"}, 0},
    // A message the folder search does not see is never replaced.
    {"HiddenMessageInTheWay", [](DosTree& t) { t.Put("C:\\FD\\NETMAIL\\18.MSG", "someone else's", 0x22); },
     kFrontDoor, {"D:\\ZFAX", "-N"}, 0},
};

// ... and fails these three, which only a FAT volume judges, so they run
// on FreeDOS alone. DOSBox's answers: the hidden or system fax file is
// found (exit 0, the fax announced, instead of 2), and the system message
// counts as the highest (21.MSG written instead of 18.MSG).
const Scene kFatOnlyScenes[] = {
    // The fax file check searches for plain files only.
    {"HiddenFaxFile", WithAttributes("D:\\ZFAX\\INFAX\\FAX00012.FAX", 0x22), kFrontDoor,
     {"D:\\ZFAX", "-H", "-L", "-N"}, 2},
    {"SystemFaxFile", WithAttributes("D:\\ZFAX\\INFAX\\FAX00012.FAX", 0x24), kFrontDoor,
     {"D:\\ZFAX", "-H", "-L", "-N"}, 2},
    // The message search counts plain files only.
    {"SystemMessageAboveTheHighest", [](DosTree& t) { t.Put("C:\\FD\\NETMAIL\\20.MSG", "someone else's", 0x24); },
     kFrontDoor, {"D:\\ZFAX", "-N"}, 0},
};

void PrintTo(const Scene& scene, std::ostream* os) { *os << scene.name; }

class DosDifferential : public ::testing::TestWithParam<std::tuple<testing::Rig, Scene>> {};

TEST_P(DosDifferential, TheDosProgramWritesWhatTheLinuxProgramWrites) {
  const testing::Rig rig = std::get<0>(GetParam());
  SKIP_WITHOUT_RIG(rig);
  const Scene& scene = std::get<1>(GetParam());
  DosTree tree = samples::StandardSampleSystem();
  if (scene.change) scene.change(tree);
  testing::TempDir dir;
  const std::string host_root = dir / "host", dos_root = dir / "dos";
  std::string drives = tree.WriteToHost(host_root);
  tree.WriteToHost(dos_root);
  for (const std::string& root : {host_root, dos_root})
    for (const char* drive : {"/c", "/d"}) fs::create_directories(root + drive);
  ASSERT_EQ(TreeContents(host_root), TreeContents(dos_root));
  for (const auto& [path, file] : tree.files)
    if (file.attributes & 0x06) {
      char value[16];
      std::string host_path = host_root + "/" + static_cast<char>(std::tolower(path[0])) + "/" + path.substr(3);
      std::replace(host_path.begin(), host_path.end(), '\\', '/');
      if (getxattr(host_path.c_str(), "user.DOSATTRIB", value, sizeof value) <= 0)
        GTEST_SKIP() << "the temporary folder keeps no user.DOSATTRIB, where the Linux program reads hidden and system bits";
    }
  const auto before = TreeContents(host_root);

  testing::Clock clock;
  testing::RunOptions host;
  host.program = "/usr/bin/faketime";
  // Frozen (-f), not started at the moment: a slow start (a sanitizer
  // build on a busy machine) must not carry the Linux run into the next
  // second, while DOSBox's clock is set again just before its run.
  host.args = {"-f", clock.Text(), FAXCRIER_BINARY};
  host.args.insert(host.args.end(), scene.args.begin(), scene.args.end());
  host.env = scene.env;
  host.env["FAXCRIER_DRIVES"] = "C=" + host_root + "/c;D=" + host_root + "/d";
  host.env["FAXCRIER_CONSOLE"] = "cp437";
  host.cwd = host_root;
  testing::RunResult linux_run = testing::RunProgram(host);

  testing::DosRun dos;
  dos.root = dos_root;
  dos.env = scene.env;
  dos.args = scene.args;
  dos.clock = clock;
  dos.way = rig.way;
  dos.engine = rig.engine;
  testing::DosResult dos_run = testing::RunDos(dos);

  EXPECT_EQ(linux_run.exit_code, scene.exit_code) << linux_run.out << linux_run.err;
  EXPECT_EQ(dos_run.errorlevel, linux_run.exit_code) << dos_run.log;
  ASSERT_FALSE(dos_run.out.empty()) << dos_run.log;
  EXPECT_EQ(WithoutErrorAddress(dos_run.out), WithoutErrorAddress(WithCrLf(linux_run.out)));
  auto linux_files = TreeContents(host_root);
  auto dos_files = TreeContents(dos_root);
  for (const auto& [path, bytes] : linux_files) {
    auto it = dos_files.find(path);
    if (it == dos_files.end()) {
      ADD_FAILURE() << path << " only in the Linux program's tree";
      continue;
    }
    EXPECT_TRUE(it->second == bytes) << path << " differs first at byte " << FirstDifference(it->second, bytes) << ": DOS "
                                     << Around(it->second, FirstDifference(it->second, bytes)) << ", Linux "
                                     << Around(bytes, FirstDifference(it->second, bytes));
  }
  for (const auto& [path, bytes] : dos_files)
    if (!linux_files.count(path)) ADD_FAILURE() << path << " only in the DOS program's tree";
  // For the record: what the run wrote, which both programs wrote alike.
  std::string written;
  for (const auto& [path, bytes] : linux_files) {
    auto it = before.find(path);
    if (it == before.end() || it->second != bytes) written += " " + path;
  }
  for (const auto& [path, bytes] : before)
    if (!linux_files.count(path)) written += " -" + path;
  std::printf("%s on %s: exit %d, %zu entries compared, written:%s\n", scene.name, testing::RigName(rig).c_str(),
              linux_run.exit_code,
              linux_files.size(), written.empty() ? " nothing" : written.c_str());
}

INSTANTIATE_TEST_SUITE_P(AttributeScenes, DosDifferential,
                         ::testing::Combine(::testing::ValuesIn(testing::kEveryRig), ::testing::ValuesIn(kAttributeScenes)),
                         [](const ::testing::TestParamInfo<DosDifferential::ParamType>& info) {
                           return testing::RigName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

INSTANTIATE_TEST_SUITE_P(FatOnlyScenes, DosDifferential,
                         ::testing::Combine(::testing::ValuesIn(testing::kFreedosRigs), ::testing::ValuesIn(kFatOnlyScenes)),
                         [](const ::testing::TestParamInfo<DosDifferential::ParamType>& info) {
                           return testing::RigName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

INSTANTIATE_TEST_SUITE_P(Scenes, DosDifferential,
                         ::testing::Combine(::testing::ValuesIn(testing::kEveryRig), ::testing::ValuesIn(kScenes)),
                         [](const ::testing::TestParamInfo<DosDifferential::ParamType>& info) {
                           return testing::RigName(std::get<0>(info.param)) + "_" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace fc
