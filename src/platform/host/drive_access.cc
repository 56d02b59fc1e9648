#include "platform/host/drive_access.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/host/attributes.h"

namespace fc {
namespace {

#ifdef SYS_openat2
constexpr long kSysOpenat2 = SYS_openat2;
#else
constexpr long kSysOpenat2 = 437;
#endif
#ifdef SYS_getxattrat
constexpr long kSysGetxattrat = SYS_getxattrat;
#else
constexpr long kSysGetxattrat = 464;
#endif

// The kernel's struct xattr_args, as the ABI lays it out.
struct XattrArgs {
  uint64_t value;
  uint32_t size;
  uint32_t flags;
};

constexpr int kWritingFlags = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC;

std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool Within(const std::string& dir, const std::string& path) {
  if (dir == "/") return true;
  return path.compare(0, dir.size(), dir) == 0 && (path.size() == dir.size() || path[dir.size()] == '/');
}

int Refused(int err) {
  errno = err;
  return -1;
}

// An escape that openat2 refuses (EXDEV: above the root or absolute;
// ELOOP from a magic link is left as it is) is access denied, as the
// kernel's Landlock answers it.
int EscapeIsAccessDenied(int result) {
  if (result < 0 && errno == EXDEV) errno = EACCES;
  return result;
}

int Openat2From(int dir_fd, const std::string& rel, int flags, mode_t perms) {
  struct open_how how {};
  how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
  how.mode = (flags & O_CREAT) ? perms : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  return EscapeIsAccessDenied(static_cast<int>(syscall(kSysOpenat2, dir_fd, rel.c_str(), &how, sizeof how)));
}

// Whether an open takes the last component as it is, never following a
// link there: a name opened so from a directory inside the drive stays
// inside it.
bool StaysAtTheName(int flags) { return (flags & O_NOFOLLOW) || ((flags & O_CREAT) && (flags & O_EXCL)); }

}  // namespace

DriveAccess::DriveAccess(const DriveMap& drives, Confinement mode, bool read_only)
    : mode_(mode), read_only_(read_only), drives_(drives) {
  roots_.fill(-1);
  if (mode_ != Confinement::kBeneath) return;
  for (size_t i = 0; i < roots_.size(); ++i)
    if (!drives_.dirs[i].empty()) roots_[i] = open(drives_.dirs[i].c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

DriveAccess::~DriveAccess() {
  for (int fd : roots_)
    if (fd >= 0) close(fd);
  for (const auto& [dir, fd] : dirs_) close(fd);
}

int DriveAccess::DriveOf(const std::string& path) const {
  int best = -1;
  for (int i = 0; i < kDriveCount; ++i) {
    const std::string& dir = drives_.dirs[static_cast<size_t>(i)];
    if (dir.empty() || !Within(dir, path)) continue;
    if (best < 0 || dir.size() > drives_.dirs[static_cast<size_t>(best)].size()) best = i;
  }
  return best;
}

std::string DriveAccess::Below(int drive, const std::string& path) const {
  const std::string& dir = drives_.dirs[static_cast<size_t>(drive)];
  std::string rel = path.substr(dir == "/" ? 1 : dir.size());
  while (!rel.empty() && rel[0] == '/') rel.erase(0, 1);
  return rel.empty() ? "." : rel;
}

int DriveAccess::Openat2(int drive, const std::string& rel, int flags, mode_t perms) const {
  int root = roots_[static_cast<size_t>(drive)];
  if (root < 0) return Refused(ENOENT);
  return Openat2From(root, rel, flags, perms);
}

// A run asks for its directories in quick succession; a gap longer than
// this is a pause (no run's own work between two calls takes so long
// unless it waited, or the machine kept it from running).
constexpr int64_t kPauseNs = 50'000'000;

void DriveAccess::ForgetAfterPause() const {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  const int64_t now = int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
  if (now - last_call_ns_ > kPauseNs) {
    for (const auto& [path, fd] : dirs_) close(fd);
    dirs_.clear();
    ++generation_;
  }
  last_call_ns_ = now;
}

int DriveAccess::Directory(const std::string& dir) const {
  ForgetAfterPause();
  if (auto kept = dirs_.find(dir); kept != dirs_.end()) return kept->second;
  int fd = -1;
  if (mode_ == Confinement::kKernel) {
    fd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  } else if (mode_ == Confinement::kBeneath) {
    int drive = DriveOf(dir);
    if (drive < 0) return Refused(EACCES);
    fd = Openat2(drive, Below(drive, dir), O_PATH | O_DIRECTORY, 0);
  } else {
    return Refused(EINVAL);
  }
  if (fd < 0) return -1;
  dirs_.emplace(dir, fd);
  return fd;
}

bool DriveAccess::ResolvesInside(const std::string& path) const {
  int drive = DriveOf(path);
  if (drive < 0) return false;
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return true;  // nothing there to lead anywhere
  bool inside = Within(drives_.dirs[static_cast<size_t>(drive)], real);
  free(real);
  return inside;
}

bool DriveAccess::ResolvesIntoADrive(const std::string& path) const {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return true;  // nothing there to lead anywhere
  bool inside = DriveOf(real) >= 0;
  free(real);
  return inside;
}

bool DriveAccess::DirectoryInside(const std::string& path) const {
  int drive = DriveOf(path);
  // A drive's root is checked itself: a link swapped in for it leads out.
  if (drive >= 0 && drives_.dirs[static_cast<size_t>(drive)] == path) return ResolvesInside(path);
  return ResolvesInside(ParentOf(path));
}

bool DriveAccess::PlaceOf(const std::string& path, Place* place) const {
  *place = Place{AT_FDCWD, path};
  int drive = DriveOf(path);
  if (mode_ == Confinement::kChecked) {
    if (drive >= 0 && DirectoryInside(path)) return true;
    errno = EACCES;
    return false;
  }
  if (drive < 0) {
    if (mode_ == Confinement::kKernel) return true;  // the kernel answers for it
    errno = EACCES;
    return false;
  }
  // A drive's root is its own place; any other name is in its directory.
  const bool root = Below(drive, path) == ".";
  int fd = Directory(root ? path : ParentOf(path));
  if (fd < 0) return false;
  *place = Place{fd, root ? std::string(".") : path.substr(path.find_last_of('/') + 1)};
  return true;
}

int DriveAccess::Open(const std::string& path, int flags, mode_t perms) const {
  if (read_only_ && (flags & kWritingFlags)) return Refused(EACCES);
  Place at;
  switch (mode_) {
    case Confinement::kKernel:
      if (!PlaceOf(path, &at)) return -1;
      return openat(at.dir_fd, at.name.c_str(), flags | O_CLOEXEC, perms);
    case Confinement::kBeneath: {
      int drive = DriveOf(path);
      if (drive < 0) return Refused(EACCES);
      // A link at the end may lead anywhere in the drive: resolved from
      // its root.
      if (!StaysAtTheName(flags)) return Openat2(drive, Below(drive, path), flags, perms);
      if (!PlaceOf(path, &at)) return -1;
      return Openat2From(at.dir_fd, at.name, flags, perms);
    }
    case Confinement::kChecked:
      if (!DirectoryInside(path)) return Refused(EACCES);
      if (!(flags & O_NOFOLLOW) && !ResolvesInside(path)) return Refused(EACCES);
      return open(path.c_str(), flags | O_CLOEXEC, perms);
  }
  return Refused(EACCES);
}

// A link is followed only where an open would follow it: the kernel's
// confinement does not cover looking at a name, so a link that leads out
// of the drives is refused here as its open is, and the run never learns
// the size or kind of a file outside.
int DriveAccess::Stat(const std::string& path, bool follow, struct stat* st) const {
  if (mode_ == Confinement::kChecked) {
    int result = lstat(path.c_str(), st);
    if (!follow || result != 0 || !S_ISLNK(st->st_mode)) return result;
    if (!ResolvesInside(path)) return Refused(EACCES);
    return stat(path.c_str(), st);
  }
  Place at;
  if (!PlaceOf(path, &at)) return -1;
  int result = fstatat(at.dir_fd, at.name.c_str(), st, AT_SYMLINK_NOFOLLOW);
  if (!follow || result != 0 || !S_ISLNK(st->st_mode)) return result;
  if (mode_ == Confinement::kKernel) {
    // Landlock lets an open follow a link into any drive. A link that
    // leads nowhere (most often) shows so in one call, with nothing to
    // learn of; only one that leads somewhere is asked where.
    struct stat target;
    if (fstatat(at.dir_fd, at.name.c_str(), &target, 0) != 0) return -1;
    if (!ResolvesIntoADrive(path)) return Refused(EACCES);
    *st = target;
    return 0;
  }
  // A link is followed beneath the drive's root, wherever in it it leads.
  int drive = DriveOf(path);
  int fd = Openat2(drive, Below(drive, path), O_PATH, 0);
  if (fd < 0) return -1;
  result = fstat(fd, st);
  int err = errno;
  close(fd);
  errno = err;
  return result;
}

int DriveAccess::OpenDirectory(const std::string& path) const {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK;
  if (mode_ == Confinement::kChecked) return Open(path, kFlags);
  int dir = Directory(path);
  if (dir < 0) return -1;
  return openat(dir, ".", kFlags | O_CLOEXEC);
}

bool DriveAccess::IsDirectory(const std::string& path) const {
  if (mode_ != Confinement::kChecked) return Directory(path) >= 0;
  struct stat st;
  return Stat(path, true, &st) == 0 && S_ISDIR(st.st_mode);
}

int DriveAccess::StatDirectory(const std::string& path, struct stat* st) const {
  if (mode_ == Confinement::kChecked) return stat(path.c_str(), st);
  int dir = Directory(path);
  if (dir < 0) return -1;
  return fstat(dir, st);
}

int DriveAccess::OwnDirectoryHandle(const std::string& path) const {
  if (mode_ == Confinement::kChecked) return -1;
  int dir = Directory(path);
  return dir < 0 ? -1 : fcntl(dir, F_DUPFD_CLOEXEC, 0);
}

std::optional<uint8_t> DriveAccess::StoredAttributesAt(int dir_fd, const char* name, const std::string& path,
                                                       bool on_fat) const {
  if (on_fat || no_getxattrat_ || dir_fd < 0) return fc::StoredAttributes(path, on_fat);
  char value[64];
  XattrArgs args{reinterpret_cast<uintptr_t>(value), sizeof value, 0};
  long n = syscall(kSysGetxattrat, dir_fd, name, 0, "user.DOSATTRIB", &args, sizeof args);
  // An older kernel has no such call; a filter may refuse it as it
  // refuses any call it does not know.
  if (n < 0 && (errno == ENOSYS || errno == EPERM)) {
    no_getxattrat_ = errno == ENOSYS;
    return fc::StoredAttributes(path, on_fat);
  }
  if (n <= 0) return std::nullopt;
  return ParseDosAttribText(std::string_view(value, static_cast<size_t>(n)));
}

std::optional<uint8_t> DriveAccess::StoredAttributes(const std::string& path, bool on_fat) const {
  Place at;
  if (on_fat || no_getxattrat_ || mode_ == Confinement::kChecked || !PlaceOf(path, &at) || at.dir_fd == AT_FDCWD)
    return fc::StoredAttributes(path, on_fat);
  return StoredAttributesAt(at.dir_fd, at.name.c_str(), path, on_fat);
}

bool DriveAccess::OnFat(const std::string& path, dev_t dev) const {
  if (auto known = fat_.find(dev); known != fat_.end()) return known->second;
  const bool fat = IsOnFatFileSystem(path);
  fat_.emplace(dev, fat);
  return fat;
}


int DriveAccess::Unlink(const std::string& path) const {
  if (read_only_) return Refused(EACCES);
  Place at;
  if (!PlaceOf(path, &at)) return -1;
  return unlinkat(at.dir_fd, at.name.c_str(), 0);
}

// Places both names, then runs `op` on the two (directory, name) pairs;
// -1 with errno where either cannot be placed.
template <typename Op>
int DriveAccess::OnBoth(const std::string& from, const std::string& to, Op op) const {
  if (read_only_) return Refused(EACCES);
  Place src, dst;
  if (!PlaceOf(from, &src) || !PlaceOf(to, &dst)) return -1;
  return op(src.dir_fd, src.name.c_str(), dst.dir_fd, dst.name.c_str());
}

int DriveAccess::Link(const std::string& from, const std::string& to) const {
  return OnBoth(from, to, [](int fd1, const char* n1, int fd2, const char* n2) { return linkat(fd1, n1, fd2, n2, 0); });
}

int DriveAccess::RenameNoReplace(const std::string& from, const std::string& to) const {
  return OnBoth(from, to, [](int fd1, const char* n1, int fd2, const char* n2) {
    return renameat2(fd1, n1, fd2, n2, RENAME_NOREPLACE);
  });
}

int DriveAccess::Rename(const std::string& from, const std::string& to) const {
  return OnBoth(from, to, [](int fd1, const char* n1, int fd2, const char* n2) { return renameat(fd1, n1, fd2, n2); });
}

}  // namespace fc
