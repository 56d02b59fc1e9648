#include "platform/host/confinement.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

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

bool AddRule(int ruleset, const std::string& path, uint64_t rights) {
  int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;  // a drive that is not there gives no access
  PathBeneathAttr rule{rights, fd};
  bool ok = syscall(kSysAddRule, ruleset, kRulePathBeneath, &rule, 0) == 0;
  close(fd);
  return ok;
}

bool RestrictWithLandlock(int abi, const DriveMap& drives, bool read_only) {
  RulesetAttr attr{HandledRights(abi)};
  int ruleset = static_cast<int>(syscall(kSysCreateRuleset, &attr, sizeof attr, 0));
  if (ruleset < 0) return false;
  bool ok = true;
  for (const std::string& dir : drives.dirs)
    if (!dir.empty()) ok = ok && AddRule(ruleset, dir, DriveRights(abi, read_only));
  // The standard handles of a later run step may be reopened there; a
  // write to it stores nothing.
  ok = ok && AddRule(ruleset, "/dev/null", (kReadFile | kWriteFile) & HandledRights(abi));
  if (kLeakChecker) ok = ok && AddRule(ruleset, "/proc/self", kReadFile | kReadDir);
  ok = ok && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0;
  ok = ok && syscall(kSysRestrictSelf, ruleset, 0) == 0;
  close(ruleset);
  return ok;
}

bool HasOpenat2() {
  struct open_how how {};
  how.flags = O_PATH | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH;
  int fd = static_cast<int>(syscall(kSysOpenat2, AT_FDCWD, ".", &how, sizeof how));
  if (fd >= 0) close(fd);
  return fd >= 0;  // a filter (as a service's) may refuse it with any error
}

}  // namespace

int LandlockAbi() {
  long abi = syscall(kSysCreateRuleset, nullptr, 0, kCreateRulesetVersion);
  return abi > 0 ? static_cast<int>(abi) : 0;
}

ConfinementInForce ConfineToDrives(const DriveMap& drives, bool read_only) {
  ConfinementInForce in_force;
  in_force.landlock_abi = LandlockAbi();
  if (in_force.landlock_abi > 0 && RestrictWithLandlock(in_force.landlock_abi, drives, read_only)) {
    in_force.mode = Confinement::kKernel;
    return in_force;
  }
  if (HasOpenat2()) {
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
