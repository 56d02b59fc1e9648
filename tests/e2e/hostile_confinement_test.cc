// Directory links that lead out of the drives: planted before a run or
// swapped in while it waits for a held file, at TEMP\, the netmail
// folder, the history directory and a drive's root. The kernel (or, on a
// kernel without Landlock, openat2 beneath each drive's root, or without
// that too the program's own check) refuses every access through them
// as access denied: nothing outside the drives changes. Links that stay
// inside the drives keep working. Each row runs on the kernel as it is,
// and with Landlock and then openat2 taken away by a seccomp filter, as
// an older kernel would have them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/confinement.h"
#include "stress/host_tree.h"
#include "testing/sanitizers.h"
#include "testing/lock_holder.h"
#include "testing/run_binary.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

enum class Kernel { kAsItIs, kWithoutLandlock, kWithoutLandlockNorOpenat2 };

const char* NameOf(Kernel k) {
  switch (k) {
    case Kernel::kAsItIs: return "the kernel as it is";
    case Kernel::kWithoutLandlock: return "without Landlock";
    case Kernel::kWithoutLandlockNorOpenat2: return "without Landlock nor openat2";
  }
  return "";
}

#ifndef SYS_landlock_create_ruleset
#define SYS_landlock_create_ruleset 444
#endif
#ifndef SYS_openat2
#define SYS_openat2 437
#endif

// In the child before it runs the program: the system calls this kernel
// is to lack answer ENOSYS, as on a kernel that never had them.
bool WithoutCalls(Kernel k) {
  if (k == Kernel::kAsItIs) return true;
  const unsigned second = k == Kernel::kWithoutLandlockNorOpenat2 ? SYS_openat2 : SYS_landlock_create_ruleset;
  struct sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_landlock_create_ruleset, 1, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, second, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Every entry below `dir`, with its bytes or link target.
std::map<std::string, std::string> Contents(const std::string& dir) {
  std::map<std::string, std::string> all;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::string rel = fs::relative(it->path(), dir).string();
    if (it->is_symlink()) all[rel] = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_regular_file()) all[rel] = testing::ReadHostFile(it->path().string());
    else all[rel] = "<dir>";
  }
  return all;
}

// The sample system with outside/ beside the drives: a copy of the
// directory that a link will lead to, with "precious" files in it.
class LinkedHost {
 public:
  LinkedHost() { fs::create_directories(tree_.Host("outside")); }
  const stress::HostTree& tree() const { return tree_; }
  std::string Host(const std::string& rel) const { return tree_.Host(rel); }

  // Puts a link at `rel` to a copy of it outside the drives; the
  // directory itself goes to `rel`.moved, still inside its drive.
  void LinkOut(const std::string& rel) {
    const std::string target = Host("outside/" + fs::path(rel).filename().string());
    fs::copy(Host(rel), target, fs::copy_options::recursive);
    testing::WriteHostFile(target + "/ZF.TMP", "precious data of another program");
    testing::WriteHostFile(target + "/18.TMP", "not a whole message of anybody's");
    fs::rename(Host(rel), Host(rel + ".moved"));
    fs::create_directory_symlink(target, Host(rel));
  }

  testing::RunOptions Options(Kernel k) const {
    testing::RunOptions options;
    options.args = {"D:\\ZFAX", "-H", "-L", "-N"};
    options.env = {{"FAXCRIER_DRIVES", tree_.drives}, {"FD", "C:\\FD"}};
    options.cwd = tree_.dir.path();
    options.timeout_seconds = 40;
    options.before_exec = [k] { return WithoutCalls(k); };
    return options;
  }

 private:
  stress::HostTree tree_;
};

struct LinkCase {
  const char* what;
  const char* rel;  // the directory that becomes a link out
  bool during_wait;
};

const LinkCase kLinkCases[] = {
    {"TEMP\\ a link out, before the run", "d/ZFAX/TEMP", false},
    {"the netmail folder a link out, before the run", "c/FD/NETMAIL", false},
    {"the history directory a link out, before the run", "c/FD", false},
    {"TEMP\\ swapped for a link out during the wait", "d/ZFAX/TEMP", true},
    {"the netmail folder swapped for a link out during the wait", "c/FD/NETMAIL", true},
    {"the history directory swapped for a link out during the wait", "c/FD", true},
    {"drive D:'s root swapped for a link out during the wait", "d", true},
    {"drive C:'s root swapped for a link out during the wait", "c", true},
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.what; }
void PrintTo(Kernel k, std::ostream* os) { *os << NameOf(k); }

class HostileLinks : public ::testing::TestWithParam<std::tuple<LinkCase, Kernel>> {};

TEST_P(HostileLinks, LeadNowhereOutsideTheDrives) {
  const auto& c = std::get<0>(GetParam());
  const Kernel kernel = std::get<1>(GetParam());
  SCOPED_TRACE(std::string(c.what) + ", " + NameOf(kernel));
  LinkedHost host;
  const std::string outside = host.Host("outside");
  testing::RunResult r;
  auto start = std::chrono::steady_clock::now();
  if (!c.during_wait) {
    host.LinkOut(c.rel);
    const auto before = Contents(outside);
    r = testing::RunProgram(host.Options(kernel));
    EXPECT_EQ(Contents(outside), before) << "changed outside the drives";
  } else {
    // The mailer holds its last-caller file once the run has written its
    // report: the run waits, and the link is swapped in meanwhile.
    testing::LockHolder holder(host.Host("c/FD/LASTCALL.FD"), {.markers = {0, 1, 3}});
    ASSERT_TRUE(holder.ok());
    auto run = std::async(std::launch::async, [&] { return testing::RunProgram(host.Options(kernel)); });
    for (int i = 0; i < 200 && !testing::HostFileExists(host.Host("d/ZFAX/TEMP/ZF.TMP")); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_TRUE(testing::HostFileExists(host.Host("d/ZFAX/TEMP/ZF.TMP"))) << "the run wrote no report";
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    host.LinkOut(c.rel);
    const auto before = Contents(outside);
    holder.Release();
    r = run.get();
    EXPECT_EQ(Contents(outside), before) << "changed outside the drives";
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("  %-62s %-30s exit %3d in %5.2f s\n", c.what, NameOf(kernel), r.exit_code, seconds);
  EXPECT_LT(seconds, 20);
  const bool root = std::string(c.rel).size() == 1;
  if (root && kernel == Kernel::kWithoutLandlock) {
    // The drive is the directory opened when the run began: the run goes
    // on in it, under its new name, and announces the fax.
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(fs::directory_iterator(host.Host(std::string(c.rel) + ".moved")) == fs::directory_iterator(), false);
  } else {
    // Refused as access denied (5): a run-time error, the message that
    // cannot be created (103, as for a read-only folder), or the history
    // entry given up (1), with the refusal on standard error.
    EXPECT_TRUE(r.exit_code == 5 || r.exit_code == 103 || r.exit_code == 1) << r.exit_code << r.out << r.err;
    // (Where only stat sees beneath the drive's root, the linked FD
    // directory is no directory at all.)
    EXPECT_TRUE(r.out.find("Runtime error 005 at ") != std::string::npos ||
                r.err.find("permission denied") != std::string::npos ||
                (kernel == Kernel::kWithoutLandlock && r.out.find("FrontDoor System Path Invalid") != std::string::npos))
        << r.out << r.err;
  }
  if (kernel == Kernel::kWithoutLandlockNorOpenat2) {
    EXPECT_NE(r.err.find("faxcrier: this kernel has neither Landlock nor openat2"), std::string::npos) << r.err;
  } else {
    EXPECT_EQ(r.err.find("neither Landlock"), std::string::npos) << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKernel, HostileLinks,
                         ::testing::Combine(::testing::ValuesIn(kLinkCases),
                                            ::testing::Values(Kernel::kAsItIs, Kernel::kWithoutLandlock,
                                                              Kernel::kWithoutLandlockNorOpenat2)));

// A fax file that is a link to a file outside the drives is looked at as
// it would be opened: refused, so no size or kind of the outside file
// reaches the report; the run finds no fax file (2) on every kernel.
class FaxFileLinkedOut : public ::testing::TestWithParam<Kernel> {};

TEST_P(FaxFileLinkedOut, IsNoFaxFileAndTellsNothingOfTheFileOutside) {
  SCOPED_TRACE(NameOf(GetParam()));
  LinkedHost host;
  const std::string fax = host.Host("d/ZFAX/INFAX/FAX00012.FAX");
  const std::string target = host.Host("outside/big.bin");
  testing::WriteHostFile(target, std::string(77777, 'x'));
  fs::remove(fax);
  fs::create_symlink(target, fax);
  const auto before = Contents(host.Host("outside"));
  testing::RunResult r = testing::RunProgram(host.Options(GetParam()));
  EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
  EXPECT_NE(r.out.find("The FaxFile was not Found"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("77777"), std::string::npos) << r.out;
  EXPECT_EQ(Contents(host.Host("outside")), before);
}

INSTANTIATE_TEST_SUITE_P(EveryKernel, FaxFileLinkedOut,
                         ::testing::Values(Kernel::kAsItIs, Kernel::kWithoutLandlock,
                                           Kernel::kWithoutLandlockNorOpenat2));

// A link that stays inside its drive, relative as the sysop makes one with
// `ln -s`, works on every kernel; an absolute one to a place inside its
// drive everywhere but beneath openat2; one to another drive only where
// Landlock confines the run.
struct InsideCase {
  const char* what;
  bool absolute;
  bool other_drive;
};

void PrintTo(const InsideCase& c, std::ostream* os) { *os << c.what; }

class LinksInside : public ::testing::TestWithParam<std::tuple<InsideCase, Kernel>> {};

TEST_P(LinksInside, KeepWorking) {
  const auto& c = std::get<0>(GetParam());
  const Kernel kernel = std::get<1>(GetParam());
  SCOPED_TRACE(std::string(c.what) + ", " + NameOf(kernel));
  if (kernel == Kernel::kAsItIs && (c.absolute || c.other_drive) && LandlockAbi() == 0)
    GTEST_SKIP() << "this kernel has no Landlock, and only Landlock follows " << c.what;
  LinkedHost host;
  const std::string target = c.other_drive ? host.Host("d/NETMAIL") : host.Host("c/FD/NETMAIL.REAL");
  fs::rename(host.Host("c/FD/NETMAIL"), target);
  const std::string link = c.absolute || c.other_drive ? target : "NETMAIL.REAL";
  fs::create_directory_symlink(link, host.Host("c/FD/NETMAIL"));
  testing::RunResult r = testing::RunProgram(host.Options(kernel));
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(testing::HostFileExists(target + "/18.MSG"));
}

const InsideCase kRelative{"a relative link to a folder of its drive", false, false};
const InsideCase kAbsolute{"an absolute link to a folder of its drive", true, false};
const InsideCase kOtherDrive{"a link to a folder of another drive", true, true};

INSTANTIATE_TEST_SUITE_P(EveryKernel, LinksInside,
                         ::testing::Values(std::tuple(kRelative, Kernel::kAsItIs),
                                           std::tuple(kRelative, Kernel::kWithoutLandlock),
                                           std::tuple(kRelative, Kernel::kWithoutLandlockNorOpenat2),
                                           std::tuple(kAbsolute, Kernel::kAsItIs),
                                           std::tuple(kAbsolute, Kernel::kWithoutLandlockNorOpenat2),
                                           std::tuple(kOtherDrive, Kernel::kAsItIs)));

// A process whose limit of open files leaves no room for the confinement
// (Landlock's ruleset and rule, or the drives' roots held for openat2):
// one descriptor above those in use, as a limit of 4 leaves beside the
// standard handles, enough to load the program and no more. It says so and ends before it touches a file, rather than running
// unconfined or taking every file for missing.
TEST(Confinement, ThatCannotBeSetUpForALimitOfOpenFilesIsSaidAndEndsTheRun) {
  if (testing::kUnderSanitizers) GTEST_SKIP() << testing::kNoHandleForTheSanitizers;
  for (Kernel k : {Kernel::kAsItIs, Kernel::kWithoutLandlock}) {
    SCOPED_TRACE(NameOf(k));
    LinkedHost host;
    std::map<std::string, std::string> before = Contents(host.tree().dir.path());
    testing::RunOptions options = host.Options(k);
    options.before_exec = [k] {
      int lowest = dup(0);  // every descriptor below it is in use
      if (lowest < 0) return false;
      close(lowest);
      struct rlimit one_more = {static_cast<rlim_t>(lowest + 1), static_cast<rlim_t>(lowest + 1)};
      return WithoutCalls(k) && setrlimit(RLIMIT_NOFILE, &one_more) == 0;
    };
    testing::RunResult result = testing::RunProgram(options);
    if (k == Kernel::kAsItIs && result.exit_code != 250 && LandlockAbi() == 0 &&
        result.err.find("neither Landlock nor openat2") != std::string::npos)
      GTEST_SKIP() << "this kernel has neither Landlock nor openat2: nothing to set up";
    EXPECT_EQ(result.exit_code, 250) << result.out << result.err;
    EXPECT_NE(result.err.find("faxcrier: the run cannot be confined to the drives: "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(": too many open files; it ends before it touches any file"), std::string::npos)
        << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(Contents(host.tree().dir.path()), before);
  }
}

// The confinement this machine gives, for the report.
TEST(Confinement, TheKernelSaysWhichConfinementItGives) {
  int abi = LandlockAbi();
  std::printf("Landlock ABI on this kernel: %d (%s)\n", abi, abi > 0 ? "Landlock" : "fallback: openat2 or checks");
  SUCCEED();
}

}  // namespace
}  // namespace fc
