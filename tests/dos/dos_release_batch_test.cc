// The batch files of the DOS release archive, as shipped: unpacked from
// the archive onto the sample system (FrontDoor's, or the same system under
// InterMail) and run by DOS itself, in DOSBox and on FreeDOS in qemu, for
// each outcome of a fax day. Each
// call reaches its label, which the batch file's log names, and ends back
// on the mailer's drive and directory. ZFAX is a stand-in that ends with
// errorlevel 0, as ZFAX does after a fax: a batch that took the errorlevel
// DOS leaves after a failed load for FaxCrier's would call that a fax.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "dos_engines.h"
#include "mailer_files.h"
#include "sample_system.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

const char kDistZip[] = FAXCRIER_DIST_ZIP;

struct Mailer {
  const char* name;
  const char* batch;   // in the archive
  const char* system;  // the mailer's system directory, where the batch lies in BIN
};

void PrintTo(const Mailer& m, std::ostream* os) { *os << m.name; }

const Mailer kFrontDoor = {"FrontDoor", "FDFAX.BAT", "C:\\FD"};
const Mailer kInterMail = {"InterMail", "IMFAX.BAT", "C:\\IM"};

// The sample system with InterMail in C:\IM in place of FrontDoor.
void AsInterMail(samples::DosTree& tree) {
  for (auto it = tree.files.begin(); it != tree.files.end();)
    it = it->first.rfind("C:\\FD\\", 0) == 0 ? tree.files.erase(it) : std::next(it);
  samples::SetupFields setup;
  setup.history_path = "C:\\IM\\";
  setup.netmail_path = "C:\\IM\\NETMAIL\\";
  setup.main_address = FidoAddress{2, 2448, 100, 0};
  setup.sysop_name = "Joe Sysop";
  tree.Put("C:\\IM\\FD.SYS", samples::BuildSetupFile(setup));
  tree.Put("C:\\IM\\INBOUND.HIS", "");
  tree.Put("C:\\IM\\LASTCALL.IM", samples::BuildLastCallerFile());
  tree.Dir("C:\\IM\\NETMAIL");
}

// Empty when this process can mount in a namespace of its own (made once),
// else why not: the full disk is a small tmpfs, which takes root.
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

struct Outcome {
  const char* name;
  std::function<void(samples::DosTree&, const Mailer&)> change;
  int free_kib;                     // conventional memory left free for the batch, 0: all
  int calls = 1;                    // calls of the batch in one session
  bool full_fax_drive = false;      // ZFAX's drive D: is full
  std::vector<std::string> labels;  // the log's lines, by their label
  int history_bytes;                // INBOUND.HIS after the session, -1: none
};

void PrintTo(const Outcome& o, std::ostream* os) { *os << o.name; }

// A tmpfs over a drive's directory, taken away before the directory goes.
class FullDrive {
 public:
  ~FullDrive() {
    if (!path_.empty()) umount2(path_.c_str(), MNT_DETACH);
  }
  void Mount(const std::string& path) {
    std::filesystem::create_directories(path);
    ASSERT_EQ(mount("tmpfs", path.c_str(), "tmpfs", 0, "size=256k,mode=0755"), 0) << path << ": " << std::strerror(errno);
    path_ = path;
  }
  // Writes FILLER until the disk takes no more.
  void FillUp() const {
    int fd = open((path_ + "/FILLER").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    std::string block(4096, 'f');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    while (write(fd, "f", 1) > 0) {
    }
    close(fd);
  }

 private:
  std::string path_;
};

void Unchanged(samples::DosTree&, const Mailer&) {}

// 24 KiB free are enough to load the program but not to run it (it
// needs about 40 KiB with extended memory, 150 KiB in real mode without
// XMS); 4 KiB too little to load it (DOS loads the real-mode start-up,
// about 9 KiB).
const Outcome kOutcomes[] = {
    {"Fax", Unchanged, 0, 1, false, {"FAXSENT"}, 102},
    {"SecondRunForTheSameFax", Unchanged, 0, 2, false, {"FAXSENT", "FAXSEEN"}, 102},
    {"CallWithoutAFax",
     [](samples::DosTree& tree, const Mailer&) { tree.Put("D:\\ZFAX\\ZFAXIN.LOG", samples::BuildFaxLog({})); },
     0, 1, false, {"FAXEMPTY"}, 0},
    {"MissingFaxFile",
     [](samples::DosTree& tree, const Mailer&) { tree.Remove("D:\\ZFAX\\INFAX\\FAX00012.FAX"); },
     0, 1, false, {"FAXNOFILE"}, 0},
    {"MissingHistoryFile",
     [](samples::DosTree& tree, const Mailer& m) { tree.Remove(std::string(m.system) + "\\INBOUND.HIS"); },
     0, 1, false, {"FAXSETUP"}, -1},
    {"TooLittleMemoryToRun", Unchanged, 24, 1, false, {"FAXMEMORY"}, 0},
    {"TooLittleMemoryToLoad", Unchanged, 4, 1, false, {"FAXNOLOAD"}, 0},
    {"FullDisk", Unchanged, 0, 1, true, {"FAXERROR"}, 0},
};

// The lines that leave `free_kib` KiB of conventional memory free for what
// follows, and note what MEMPROBE.COM then finds: DOSBox's LOADFIX takes
// what it is told (DOSBox starts with 632 KiB free), EATMEM.COM keeps all
// but what it is told.
std::vector<std::string> MemoryLines(testing::Engine engine, int free_kib) {
  if (free_kib == 0) return {};
  const std::string take = engine == testing::Engine::kDosbox ? "LOADFIX -" + std::to_string(632 - free_kib)
                                                              : "E:\\EATMEM.COM /L " + std::to_string(free_kib);
  return {take, "E:\\MEMPROBE.COM > E:\\MEM.TXT"};
}

// The labels of the batch's log, one per line, by the line's first word.
std::vector<std::string> Labels(const std::string& log) {
  std::vector<std::string> labels;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::string word = line.substr(0, line.find_first_of(" :\r"));
    if (!word.empty()) labels.push_back(word);
  }
  return labels;
}

std::string HostPathOf(const std::string& root, const std::string& dos_path) {
  std::string out = root + "/" + static_cast<char>(std::tolower(static_cast<unsigned char>(dos_path[0])));
  for (size_t i = 2; i < dos_path.size(); ++i) out += dos_path[i] == '\\' ? '/' : dos_path[i];
  return out;
}

using Case = std::tuple<testing::Engine, Mailer, Outcome>;

class DosReleaseBatch : public ::testing::TestWithParam<Case> {};

TEST_P(DosReleaseBatch, EachOutcomeOfAFaxDayReachesItsLabelAndGoesBackToTheMailer) {
  const auto& [engine, mailer, outcome] = GetParam();
  SKIP_WITHOUT_RIG((testing::Rig{engine, testing::Way::kReal}));
  const bool must_run = std::getenv("FAXCRIER_REQUIRE_DOSBOX") && std::string(std::getenv("FAXCRIER_REQUIRE_DOSBOX")) == "1";
  std::string missing;
  if (!testing::HostFileExists(kDistZip)) missing = std::string(kDistZip) + " is not built (make dist says why)";
  else if (testing::FindOnPath("unzip").empty()) missing = "unzip is not installed";
  if (!missing.empty()) {
    if (must_run) FAIL() << missing << " (required)";
    GTEST_SKIP() << missing;
  }
  // DOSBox's full disk is a tmpfs under its drive, FreeDOS's a full FAT disk.
  const bool fat = engine == testing::Engine::kFreedos;
  if (outcome.full_fax_drive && !fat)
    if (std::string refused = PrivateMountsRefused(); !refused.empty()) GTEST_SKIP() << refused;

  testing::TempDir dir;
  const std::string root = dir.path();
  samples::DosTree tree = samples::StandardSampleSystem();
  if (std::string(mailer.name) == "InterMail") AsInterMail(tree);
  outcome.change(tree, mailer);
  // The stand-in for ZFAX: mov ax,4C00h; int 21h.
  tree.Put("D:\\ZFAX\\ZFAX.COM", std::string("\xB8\x00\x4C\xCD\x21", 5));
  FullDrive full;
  if (outcome.full_fax_drive && !fat) full.Mount(root + "/d");
  tree.WriteToHost(root);
  const std::string bin = HostPathOf(root, std::string(mailer.system) + "\\BIN");
  std::filesystem::create_directories(bin);
  ASSERT_EQ(std::system(("unzip -q -o '" + std::string(kDistZip) + "' -d '" + bin + "'").c_str()), 0);
  if (outcome.full_fax_drive && !fat) full.FillUp();

  testing::DosRun run;
  run.root = root;
  run.engine = engine;
  if (outcome.full_fax_drive && fat) {
    run.freedos_disk_mib[1] = 8;
    run.freedos_before_boot = [](const std::string& machine) {
      const std::string image = machine + "/d.img";
      const std::string filler = machine + "/FILLER";
      testing::WriteHostFile(filler, "");
      std::filesystem::resize_file(filler, testing::FatDiskFree(image));
      testing::RunTool("mcopy", {"-i", testing::ImageAt(image), filler, "::/"});
    };
  }
  run.tools["MEMPROBE.COM"] = testing::ReadHostFile(testing::DosToolPath("MEMPROBE.COM"));
  if (fat) run.tools["EATMEM.COM"] = testing::ReadHostFile(testing::DosToolPath("EATMEM.COM"));
  run.own_batch = {"@ECHO OFF", "E:\\SETCLOCK.COM"};
  for (const auto& line : MemoryLines(engine, outcome.free_kib)) run.own_batch.push_back(line);
  for (int call = 0; call < outcome.calls; ++call)
    run.own_batch.push_back("CALL " + std::string(mailer.system) + "\\BIN\\" + mailer.batch);
  // Where the batch left DOS: the mailer's drive and directory.
  run.own_batch.push_back("CD > E:\\CWD.TXT");
  testing::DosResult r = testing::RunDos(run);
  const std::string log_path = HostPathOf(root, std::string(mailer.system) + "\\FAXCRIER.LOG");
  const std::string log = testing::HostFileExists(log_path) ? testing::ReadHostFile(log_path) : "";

  EXPECT_EQ(Labels(log), outcome.labels) << log << r.log;
  EXPECT_EQ(r.files["CWD.TXT"], std::string(mailer.system) + "\r\n");
  const std::string history = HostPathOf(root, std::string(mailer.system) + "\\INBOUND.HIS");
  EXPECT_EQ(testing::HostFileExists(history) ? int(testing::ReadHostFile(history).size()) : -1, outcome.history_bytes);
  std::printf("%s %s %s: %s", testing::EngineName(engine), mailer.batch, outcome.name, log.c_str());
  // MEMPROBE.COM's line: "DOS pppp ...", the free paragraphs in hexadecimal.
  if (r.files.count("MEM.TXT") && r.files["MEM.TXT"].size() > 8)
    std::printf("  free for the batch: %ld KiB\n", std::strtol(r.files["MEM.TXT"].substr(4, 4).c_str(), nullptr, 16) / 64);
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return std::string(testing::EngineName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name + "_" +
         std::get<2>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Shipped, DosReleaseBatch,
                         ::testing::Combine(::testing::Values(testing::Engine::kDosbox, testing::Engine::kFreedos),
                                            ::testing::Values(kFrontDoor, kInterMail), ::testing::ValuesIn(kOutcomes)),
                         CaseName);

}  // namespace
}  // namespace fc
