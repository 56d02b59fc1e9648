// The real program's dry run on the sample system on disk: it leaves every
// byte, name and time stamp of the tree as it was, shows the run's own
// console text and then what the run would have changed, which is what
// describe_run says of the same run made for real on a copy; it meets the
// locks of other programs as the run does; with files of gigabytes it
// stays as small as the run and ends as the run ends, under a memory limit
// too. And --help and --version.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>

#include "sample_system.h"
#include "testing/lock_holder.h"
#include "testing/run_binary.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

namespace fs = std::filesystem;
using testing::RunOptions;
using testing::RunProgram;
using testing::RunResult;
using testing::TempDir;

constexpr char kFakeTime[] = "/usr/bin/faketime";
constexpr char kClock[] = "1994-03-07 09:05:30";
const std::string kDescribeRun = std::string(FAXCRIER_BUILD_DIR) + "/describe_run";

// Every entry of a tree: its bytes, or "<dir>", and its modification time.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    struct stat st;
    lstat(e.path().c_str(), &st);
    std::string what = e.is_directory() ? "<dir>" : testing::ReadHostFile(e.path());
    entries[fs::relative(e.path(), root).string()] =
        what + "@" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
  }
  return entries;
}

// The blocks of a description: a line that starts in the first column and
// the indented lines under it, in order of their text.
std::vector<std::string> Blocks(const std::string& text) {
  std::vector<std::string> blocks;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end - start + 1);
    if (line[0] != ' ' || blocks.empty()) blocks.push_back(line);
    else blocks.back() += line;
    start = end + 1;
  }
  std::sort(blocks.begin(), blocks.end());
  return blocks;
}

struct DryRunOfTheProgram : ::testing::Test {
  TempDir dir;
  samples::DosTree tree = samples::StandardSampleSystem();

  // Writes the sample into <dir>/<name>; the drive map of it.
  std::string Write(const std::string& name) { return tree.WriteToHost(dir / name); }

  RunOptions Faxcrier(const std::string& name, const std::string& drives, std::vector<std::string> args) {
    RunOptions o;
    o.program = kFakeTime;
    args.insert(args.begin(), {"-f", kClock, FAXCRIER_BINARY});
    o.args = std::move(args);
    o.env = {{"FAXCRIER_DRIVES", drives}, {"FD", "C:\\FD"}, {"FAXCRIER_CONSOLE", "cp437"}, {"TZ", "UTC"}};
    o.cwd = dir / (name + "/c");
    return o;
  }
};

TEST_F(DryRunOfTheProgram, LeavesTheTreeAsItWasAndTellsWhatTheRealRunWritesOnACopy) {
  if (!testing::HostFileExists(kFakeTime)) GTEST_SKIP() << "faketime is not installed";
  struct Scene {
    const char* what;
    std::vector<std::string> args;
    const char* remove;  // a file or directory of the sample taken away first
  };
  const Scene scenes[] = {
      {"a whole run", {"D:\\ZFAX", "-H", "-L", "-N"}, nullptr},
      {"the report only", {"D:\\ZFAX"}, nullptr},
      {"a netmail to a point in a folder of its own", {"D:\\ZFAX", "-A2:2448/100.1", "-NC:\\FD\\NETMAIL"}, nullptr},
      {"no fax file", {"D:\\ZFAX", "-H", "-L", "-N"}, "D:\\ZFAX\\INFAX\\FAX00012.FAX"},
      {"no TEMP directory", {"D:\\ZFAX", "-N"}, "D:\\ZFAX\\TEMP"},
  };
  for (const Scene& s : scenes) {
    SCOPED_TRACE(s.what);
    tree = samples::StandardSampleSystem();
    if (s.remove) tree.Remove(s.remove);
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    std::string dry_drives = Write("dry");
    std::string real_drives = Write("real");
    fs::copy(dir / "real", dir / "before", fs::copy_options::recursive);
    auto untouched = Snapshot(dir / "dry");

    std::vector<std::string> dry_args = s.args;
    dry_args.insert(dry_args.begin(), "--dry-run");
    RunResult dry = RunProgram(Faxcrier("dry", dry_drives, dry_args));
    RunResult real = RunProgram(Faxcrier("real", real_drives, s.args));

    EXPECT_EQ(Snapshot(dir / "dry"), untouched) << "the dry run changed the tree";
    EXPECT_EQ(dry.exit_code, real.exit_code) << dry.out;
    ASSERT_EQ(dry.out.substr(0, real.out.size()), real.out);
    std::string summary = dry.out.substr(real.out.size());
    const std::string head = "----- Dry run: nothing was written. The run would have changed: -----\n";
    const std::string tail = "----- The run's exit code: " + std::to_string(real.exit_code) + " -----\n";
    ASSERT_EQ(summary.substr(0, head.size()), head) << summary;
    ASSERT_GE(summary.size(), head.size() + tail.size());
    ASSERT_EQ(summary.substr(summary.size() - tail.size()), tail) << summary;
    std::vector<std::string> told = Blocks(summary.substr(head.size(), summary.size() - head.size() - tail.size()));
    // A file written and deleted again leaves nothing a copy could show.
    auto untold = [](const std::string& b) {
      return b.find(" then deleted\n") != std::string::npos || b == "             (nothing)\n";
    };
    std::erase_if(told, untold);
    RunOptions describe;
    describe.program = kDescribeRun;
    describe.args = {dir / "before", dir / "real"};
    RunResult described = RunProgram(describe);
    ASSERT_EQ(described.exit_code, 0) << described.err;
    std::vector<std::string> written = Blocks(described.out);
    std::erase_if(written, untold);
    EXPECT_EQ(told, written) << summary << "---\n" << described.out;
  }
}

TEST_F(DryRunOfTheProgram, WaitsForAHistoryAnotherProgramHoldsAsTheRunDoes) {
  std::string drives = Write("dry");
  std::string history = dir / "dry/c/FD/INBOUND.HIS";
  auto untouched = Snapshot(dir / "dry");
  testing::LockHolder holder(history, {{0, 1, 3}, false, 1500});  // reading, writing, denying writes
  ASSERT_TRUE(holder.ok());
  RunOptions o;
  o.args = {"--dry-run", "D:\\ZFAX", "-H"};
  o.env = {{"FAXCRIER_DRIVES", drives}, {"FD", "C:\\FD"}};
  o.cwd = dir / "dry/c";
  auto start = std::chrono::steady_clock::now();
  RunResult r = RunProgram(o);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_GE(took, std::chrono::milliseconds(1400)) << r.out;
  EXPECT_NE(r.out.find("History      C:\\FD\\INBOUND.HIS grows from 0 to 102 bytes"), std::string::npos) << r.out;
  EXPECT_EQ(Snapshot(dir / "dry"), untouched);
}

// AddressSanitizer reserves terabytes of address space: no memory limit
// can hold it.
#if defined(__SANITIZE_ADDRESS__)
#define FC_RESERVES_ADDRESS_SPACE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FC_RESERVES_ADDRESS_SPACE 1
#endif
#endif

// Sizes and modification times of every file: the huge ones are not read.
std::map<std::string, std::string> Stats(const std::string& root) {
  std::map<std::string, std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    struct stat st;
    lstat(e.path().c_str(), &st);
    entries[fs::relative(e.path(), root).string()] = std::to_string(st.st_size) + "@" +
                                                     std::to_string(st.st_mtim.tv_sec) + "." +
                                                     std::to_string(st.st_mtim.tv_nsec);
  }
  return entries;
}

// A file made `size` bytes long without taking room on the disk; false
// where the file system cannot leave holes.
bool MakeSparse(const std::string& path, int64_t size) {
  if (truncate(path.c_str(), size) != 0) return false;
  struct stat st;
  return stat(path.c_str(), &st) == 0 && st.st_blocks * 512 < (int64_t{1} << 24);
}

// The limit the report of a dry run that held a whole 2 GiB log in memory
// was measured under (ulimit -v 1000000); a run needs a few megabytes.
constexpr rlim_t kAddressSpace = rlim_t{1000000} * 1024;
constexpr long kSmallPeakKilobytes = 64 * 1024;

TEST_F(DryRunOfTheProgram, OfFilesOfGigabytesStaysAsSmallAsTheRunAndEndsAsItEndsUnderAMemoryLimit) {
#ifdef FC_RESERVES_ADDRESS_SPACE
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
#endif
  struct Scene {
    const char* what;
    const char* file;  // below the tree
    int64_t size;
  };
  const Scene scenes[] = {
      {"a sparse ZFAXIN.LOG of 2 GiB", "d/ZFAX/ZFAXIN.LOG", int64_t{2} << 30},
      {"an INBOUND.HIS just under 4 GiB", "c/FD/INBOUND.HIS", (int64_t{4} << 30) - 60},
  };
  for (const Scene& s : scenes) {
    SCOPED_TRACE(s.what);
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    std::string dry_drives = Write("dry");
    std::string real_drives = Write("real");
    if (!MakeSparse(fs::path(dir / "dry") / s.file, s.size) || !MakeSparse(fs::path(dir / "real") / s.file, s.size))
      GTEST_SKIP() << "the temporary directory's file system keeps no sparse files";
    auto untouched = Stats(dir / "dry");
    std::string history = "History      C:\\FD\\INBOUND.HIS grows from " +
                          std::to_string(fs::file_size(dir / "dry/c/FD/INBOUND.HIS")) + " to ";
    auto run = [&](const std::string& name, const std::string& drives, std::vector<std::string> args) {
      RunOptions o;
      o.args = std::move(args);
      o.env = {{"FAXCRIER_DRIVES", drives}, {"FD", "C:\\FD"}, {"FAXCRIER_CONSOLE", "cp437"}, {"TZ", "UTC"}};
      o.cwd = dir / (name + "/c");
      o.before_exec = [] {
        struct rlimit limit{kAddressSpace, kAddressSpace};
        return setrlimit(RLIMIT_AS, &limit) == 0;
      };
      return RunProgram(o);
    };
    auto start = std::chrono::steady_clock::now();
    RunResult dry = run("dry", dry_drives, {"--dry-run", "D:\\ZFAX", "-H", "-L", "-N"});
    auto took = std::chrono::steady_clock::now() - start;
    RunResult real = run("real", real_drives, {"D:\\ZFAX", "-H", "-L", "-N"});
    struct rusage children;
    getrusage(RUSAGE_CHILDREN, &children);

    EXPECT_EQ(dry.exit_code, real.exit_code) << dry.out << dry.err;
    EXPECT_NE(dry.out.find("----- The run's exit code: " + std::to_string(real.exit_code) + " -----\n"),
              std::string::npos)
        << dry.out;
    EXPECT_NE(dry.out.find(history), std::string::npos) << dry.out;
    EXPECT_EQ(Stats(dir / "dry"), untouched) << "the dry run changed the tree";
    EXPECT_LT(children.ru_maxrss, kSmallPeakKilobytes) << "kilobytes at the peak of the runs so far";
    EXPECT_LT(took, std::chrono::seconds(5));
  }
}

TEST_F(DryRunOfTheProgram, ANearMissOfAnOptionRunsNothingAndSaysSo) {
  const char* const words[] = {
      "--dryrun", "--dry-run=yes", "-dry-run", "\xE2\x80\x94", "\xE2\x80\224dry-run", "--DRY_RUN", "--",
  };
  std::string drives = Write("tree");
  auto untouched = Snapshot(dir / "tree");
  for (const char* word : words) {
    SCOPED_TRACE(word);
    for (bool last : {true, false}) {
      RunOptions o;
      o.args = {"D:\\ZFAX", "-H", "-L", "-N"};
      o.args.insert(last ? o.args.end() : o.args.begin(), word);
      o.env = {{"FAXCRIER_DRIVES", drives}, {"FD", "C:\\FD"}};
      o.cwd = dir / "tree/c";
      RunResult r = RunProgram(o);
      EXPECT_EQ(r.exit_code, 1) << r.out;
      EXPECT_EQ(r.out, "") << "the run began";
      std::string line = "faxcrier: \"" + std::string(word) + "\" is no option of this program";
      EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
      EXPECT_EQ(Snapshot(dir / "tree"), untouched);
    }
  }
  // The known ones in any case: this one is a dry run.
  RunOptions o;
  o.args = {"D:\\ZFAX", "-H", "-L", "-N", "--DRY-RUN"};
  o.env = {{"FAXCRIER_DRIVES", drives}, {"FD", "C:\\FD"}};
  o.cwd = dir / "tree/c";
  RunResult r = RunProgram(o);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("----- Dry run: nothing was written."), std::string::npos) << r.out;
  EXPECT_EQ(Snapshot(dir / "tree"), untouched);
}

TEST(LinuxOptions, HelpAndVersionAnswerWithExitCode0AndTheUsageStaysAsItWas) {
  // Whatever the drive map says, which a run would refuse with 250.
  RunOptions help;
  help.args = {"--help"};
  help.env = {{"FAXCRIER_DRIVES", "no drive map"}};
  RunResult h = RunProgram(help);
  EXPECT_EQ(h.exit_code, 0);
  EXPECT_EQ(h.out.find("■ FAXCRIER <Path to ZFAX.CFG> [-A<Aka>|-H|-L|-N[<Path>]|-IM|-?]\n"), 0u) << h.out;
  EXPECT_NE(h.out.find("man faxcrier\n"), std::string::npos) << h.out;
  EXPECT_EQ(h.out.find("FaxCrier 0.55P"), std::string::npos) << "no banner: " << h.out;

  RunOptions version;
  version.args = {"--version"};
  version.env = help.env;
  RunResult v = RunProgram(version);
  EXPECT_EQ(v.exit_code, 0);
  EXPECT_EQ(v.out, "faxcrier " FAXCRIER_VERSION "\n");

  for (const char* usage : {"-?", "/?"}) {
    RunOptions o;
    o.args = {usage};
    RunResult u = RunProgram(o);
    EXPECT_EQ(u.exit_code, 1) << usage;
    EXPECT_EQ(u.out.find("■■■ FaxCrier 0.55Pß\n"), 0u) << u.out;
    EXPECT_EQ(u.out.find("man faxcrier"), std::string::npos) << u.out;
  }
}

}  // namespace
}  // namespace fc
