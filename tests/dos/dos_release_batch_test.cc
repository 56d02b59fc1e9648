// The batch files of the DOS release archive, as shipped: unpacked from
// the archive onto the sample system (FrontDoor's, or the same system under
// InterMail) and run by DOS itself, for each outcome of a fax day. Each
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

#include "dosbox_run.h"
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
  std::vector<std::string> before;  // lines of the session before the batch's call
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

const Outcome kOutcomes[] = {
    {"Fax", Unchanged, {}, 1, false, {"FAXSENT"}, 102},
    {"SecondRunForTheSameFax", Unchanged, {}, 2, false, {"FAXSENT", "FAXSEEN"}, 102},
    {"CallWithoutAFax",
     [](samples::DosTree& tree, const Mailer&) { tree.Put("D:\\ZFAX\\ZFAXIN.LOG", samples::BuildFaxLog({})); },
     {}, 1, false, {"FAXEMPTY"}, 0},
    {"MissingFaxFile",
     [](samples::DosTree& tree, const Mailer&) { tree.Remove("D:\\ZFAX\\INFAX\\FAX00012.FAX"); },
     {}, 1, false, {"FAXNOFILE"}, 0},
    {"MissingHistoryFile",
     [](samples::DosTree& tree, const Mailer& m) { tree.Remove(std::string(m.system) + "\\INBOUND.HIS"); },
     {}, 1, false, {"FAXSETUP"}, -1},
    // DOSBox has 632 KiB free: 500 taken leave 131, enough to load the
    // program but not to run it; 628 taken leave 3, too little to load
    // even its start-up code.
    {"TooLittleMemoryToRun", Unchanged, {"LOADFIX -500", "MEM > E:\\MEM.TXT"}, 1, false, {"FAXMEMORY"}, 0},
    {"TooLittleMemoryToLoad", Unchanged, {"LOADFIX -628", "MEM > E:\\MEM.TXT"}, 1, false, {"FAXNOLOAD"}, 0},
    {"FullDisk", Unchanged, {}, 1, true, {"FAXERROR"}, 0},
};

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

using Case = std::tuple<Mailer, Outcome>;

class DosReleaseBatch : public ::testing::TestWithParam<Case> {};

TEST_P(DosReleaseBatch, EachOutcomeOfAFaxDayReachesItsLabelAndGoesBackToTheMailer) {
  SKIP_WITHOUT_DOSBOX();
  const auto& [mailer, outcome] = GetParam();
  const bool must_run = std::getenv("FAXCRIER_REQUIRE_DOSBOX") && std::string(std::getenv("FAXCRIER_REQUIRE_DOSBOX")) == "1";
  std::string missing;
  if (!testing::HostFileExists(kDistZip)) missing = std::string(kDistZip) + " is not built (make dist says why)";
  else if (testing::FindOnPath("unzip").empty()) missing = "unzip is not installed";
  if (!missing.empty()) {
    if (must_run) FAIL() << missing << " (required)";
    GTEST_SKIP() << missing;
  }
  if (outcome.full_fax_drive)
    if (std::string refused = PrivateMountsRefused(); !refused.empty()) GTEST_SKIP() << refused;

  testing::TempDir dir;
  const std::string root = dir.path();
  samples::DosTree tree = samples::StandardSampleSystem();
  if (std::string(mailer.name) == "InterMail") AsInterMail(tree);
  outcome.change(tree, mailer);
  // The stand-in for ZFAX: mov ax,4C00h; int 21h.
  tree.Put("D:\\ZFAX\\ZFAX.COM", std::string("\xB8\x00\x4C\xCD\x21", 5));
  FullDrive full;
  if (outcome.full_fax_drive) full.Mount(root + "/d");
  tree.WriteToHost(root);
  const std::string bin = HostPathOf(root, std::string(mailer.system) + "\\BIN");
  std::filesystem::create_directories(bin);
  ASSERT_EQ(std::system(("unzip -q -o '" + std::string(kDistZip) + "' -d '" + bin + "'").c_str()), 0);
  if (outcome.full_fax_drive) full.FillUp();

  testing::DosRun run;
  run.root = root;
  run.own_batch = {"@ECHO OFF", "E:\\SETCLOCK.COM"};
  for (const auto& line : outcome.before) run.own_batch.push_back(line);
  for (int call = 0; call < outcome.calls; ++call)
    run.own_batch.push_back("CALL " + std::string(mailer.system) + "\\BIN\\" + mailer.batch);
  // Where the batch left DOS: the mailer's drive and directory.
  run.own_batch.push_back("CD > E:\\CWD.TXT");
  testing::DosResult r = testing::RunInDosbox(run);
  const std::string log_path = HostPathOf(root, std::string(mailer.system) + "\\FAXCRIER.LOG");
  const std::string log = testing::HostFileExists(log_path) ? testing::ReadHostFile(log_path) : "";

  EXPECT_EQ(Labels(log), outcome.labels) << log << r.log;
  EXPECT_EQ(r.files["CWD.TXT"], std::string(mailer.system) + "\r\n");
  const std::string history = HostPathOf(root, std::string(mailer.system) + "\\INBOUND.HIS");
  EXPECT_EQ(testing::HostFileExists(history) ? int(testing::ReadHostFile(history).size()) : -1, outcome.history_bytes);
  std::printf("%s %s: %s", mailer.batch, outcome.name, log.c_str());
  if (r.files.count("MEM.TXT")) {
    std::istringstream mem(r.files["MEM.TXT"]);
    std::string line;
    while (std::getline(mem, line) && line.find("conventional") == std::string::npos) {
    }
    std::printf("  DOSBox's MEM: %s\n", line.c_str());
  }
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Shipped, DosReleaseBatch,
                         ::testing::Combine(::testing::Values(kFrontDoor, kInterMail), ::testing::ValuesIn(kOutcomes)),
                         CaseName);

}  // namespace
}  // namespace fc
