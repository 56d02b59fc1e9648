#include "platform/host/confinement.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/host/errors.h"

#if __has_include(<linux/landlock.h>)
#include <linux/landlock.h>
#endif

namespace fc {
namespace {

// The file-system access rights of Landlock's ABI, as the kernel
// documents them (linux/landlock.h), named here so that an older header
// still builds: ABI 1 has bits 0-12, ABI 2 adds REFER, ABI 3 TRUNCATE,
// ABI 5 IOCTL_DEV.
constexpr uint64_t kWriteFile = 1ULL << 1;
constexpr uint64_t kReadFile = 1ULL << 2;
constexpr uint64_t kReadDir = 1ULL << 3;
constexpr uint64_t kRemoveFile = 1ULL << 5;
constexpr uint64_t kMakeReg = 1ULL << 8;
constexpr uint64_t kAbi1Rights = (1ULL << 13) - 1;
constexpr uint64_t kRefer = 1ULL << 13;
constexpr uint64_t kTruncate = 1ULL << 14;
constexpr uint64_t kIoctlDev = 1ULL << 15;
constexpr uint32_t kCreateRulesetVersion = 1U << 0;
constexpr int kRulePathBeneath = 1;

#ifdef SYS_landlock_create_ruleset
constexpr long kSysCreateRuleset = SYS_landlock_create_ruleset;
constexpr long kSysAddRule = SYS_landlock_add_rule;
constexpr long kSysRestrictSelf = SYS_landlock_restrict_self;
#else
constexpr long kSysCreateRuleset = 444;
constexpr long kSysAddRule = 445;
constexpr long kSysRestrictSelf = 446;
#endif
#ifdef SYS_openat2
constexpr long kSysOpenat2 = SYS_openat2;
#else
constexpr long kSysOpenat2 = 437;
#endif

// The kernel's structures, field by field as the ABI lays them out: the
// ruleset attribute starts with handled_access_fs (a shorter one is
// accepted by every version), the rule is packed.
struct RulesetAttr {
  uint64_t handled_access_fs;
};
struct __attribute__((packed)) PathBeneathAttr {
  uint64_t allowed_access;
  int32_t parent_fd;
};

// A build with AddressSanitizer checks for leaks at the end of the run,
// and reads the process's own memory map for it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakChecker = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLeakChecker = true;
#else
constexpr bool kLeakChecker = false;
#endif
#else
constexpr bool kLeakChecker = false;
#endif

uint64_t HandledRights(int abi) {
  uint64_t rights = kAbi1Rights;
  if (abi >= 2) rights |= kRefer;
  if (abi >= 3) rights |= kTruncate;
  if (abi >= 5) rights |= kIoctlDev;
  return rights;
}

// What the run does on a drive: read, and unless read-only create, write,
// truncate, rename (REFER: between directories of the drive) and delete
// plain files. Nothing is executed, no directory, device, FIFO, socket
// or link is made.
uint64_t DriveRights(int abi, bool read_only) {
  uint64_t rights = kReadFile | kReadDir;
  if (!read_only) rights |= kWriteFile | kRemoveFile | kMakeReg | kRefer | kTruncate;
  return rights & HandledRights(abi);
}

// A limit of the process (open files, memory) that stops a confinement
// from being set up: a weaker one would meet the same limit, and a run
// that went on unconfined would say nothing of it.
bool IsLimit(int err) { return err == EMFILE || err == ENFILE || err == ENOMEM; }

// A step of the set-up that failed: what it did, and errno.
struct FailedStep {
  std::string what;
  int err = 0;
};

// 0, or errno; a drive that is not there gives no access.
int AddRule(int ruleset, const std::string& path, uint64_t rights) {
  int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 0 : errno;
  PathBeneathAttr rule{rights, fd};
  int err = syscall(kSysAddRule, ruleset, kRulePathBeneath, &rule, 0) == 0 ? 0 : errno;
  close(fd);
  return err;
}

// True once Landlock holds the process; else *failed says which step failed.
bool RestrictWithLandlock(int abi, const DriveMap& drives, bool read_only, FailedStep* failed) {
  auto fail = [failed](std::string what, int err) {
    *failed = FailedStep{std::move(what), err};
    return false;
  };
  RulesetAttr attr{HandledRights(abi)};
  int ruleset = static_cast<int>(syscall(kSysCreateRuleset, &attr, sizeof attr, 0));
  if (ruleset < 0) return fail("making a Landlock ruleset", errno);
  std::vector<std::pair<std::string, uint64_t>> rules;
  for (const std::string& dir : drives.dirs)
    if (!dir.empty()) rules.emplace_back(dir, DriveRights(abi, read_only));
  // The standard handles of a later run step may be reopened there; a
  // write to it stores nothing.
  rules.emplace_back("/dev/null", (kReadFile | kWriteFile) & HandledRights(abi));
  if (kLeakChecker) rules.emplace_back("/proc/self", kReadFile | kReadDir);
  bool ok = true;
  for (const auto& [path, rights] : rules) {
    if (int err = AddRule(ruleset, path, rights)) ok = fail("a Landlock rule for " + path, err);
    if (!ok) break;
  }
  if (ok && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) ok = fail("setting no_new_privs", errno);
  if (ok && syscall(kSysRestrictSelf, ruleset, 0) != 0) ok = fail("restricting the process", errno);
  close(ruleset);
  return ok;
}

// 0 where openat2 works; else errno (a filter, as a service's, may refuse
// it with any error).
int Openat2Failure() {
  struct open_how how {};
  how.flags = O_PATH | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH;
  int fd = static_cast<int>(syscall(kSysOpenat2, AT_FDCWD, ".", &how, sizeof how));
  if (fd < 0) return errno;
  close(fd);
  return 0;
}

// The drives' root directories, which the run keeps open for openat2 all
// at once: where one of them cannot be opened for a limit, that step.
bool RootsCanBeHeld(const DriveMap& drives, FailedStep* failed) {
  std::vector<int> held;
  for (const std::string& dir : drives.dirs) {
    if (dir.empty()) continue;
    int fd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && IsLimit(errno)) {
      *failed = FailedStep{"opening the drive directory " + dir, errno};
      break;
    }
    if (fd >= 0) held.push_back(fd);
  }
  for (int fd : held) close(fd);
  return failed->err == 0;
}

std::string Unconfined(const FailedStep& failed) {
  return "the run cannot be confined to the drives: " + failed.what + ": " + HostErrorText(failed.err) +
         "; it ends before it touches any file";
}

}  // namespace

int LandlockAbi() {
  long abi = syscall(kSysCreateRuleset, nullptr, 0, kCreateRulesetVersion);
  return abi > 0 ? static_cast<int>(abi) : 0;
}

ConfinementInForce ConfineToDrives(const DriveMap& drives, bool read_only) {
  ConfinementInForce in_force;
  in_force.landlock_abi = LandlockAbi();
  FailedStep failed;
  if (in_force.landlock_abi > 0) {
    if (RestrictWithLandlock(in_force.landlock_abi, drives, read_only, &failed)) {
      in_force.mode = Confinement::kKernel;
      return in_force;
    }
    // A kernel that refuses Landlock (a filter, a container) leaves the
    // weaker ways; a limit of the process would stop them too.
    if (IsLimit(failed.err)) {
      in_force.failure = Unconfined(failed);
      return in_force;
    }
  }
  int openat2_failure = Openat2Failure();
  if (IsLimit(openat2_failure)) {
    in_force.failure = Unconfined(FailedStep{"trying openat2", openat2_failure});
    return in_force;
  }
  if (openat2_failure == 0) {
    failed = FailedStep{};
    if (!RootsCanBeHeld(drives, &failed)) in_force.failure = Unconfined(failed);
    in_force.mode = Confinement::kBeneath;
    return in_force;
  }
  in_force.mode = Confinement::kChecked;
  in_force.warning =
      "this kernel has neither Landlock nor openat2: paths are kept inside the drives by the program's own "
      "checks, which a link swapped in at the same moment can pass";
  return in_force;
}

}  // namespace fc
