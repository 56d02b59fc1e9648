#include "platform/host/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/ascii.h"
#include "platform/host/dir_search.h"
#include "platform/host/directory_stream.h"
#include "platform/host/errors.h"
#include "platform/host/file_kind.h"
#include "platform/host/share_lock.h"
#include "platform/share_modes.h"

namespace fc {
namespace {

bool Writes(uint8_t mode) { return ClaimOf(mode).writes; }

// A Create that keeps meeting a name that comes and goes gives up.
constexpr int kCreateRaces = 3;

// Nothing an open does may block: a FIFO swapped in after the type check
// is refused on its descriptor, never waited on.
constexpr int kOpenFlags = O_NOCTTY | O_NONBLOCK;

std::string DirectoryOf(const std::string& host) {
  size_t slash = host.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : host.substr(0, slash);
}

std::string NameOf(const std::string& host) {
  size_t slash = host.find_last_of('/');
  return slash == std::string::npos ? host : host.substr(slash + 1);
}

// Whether the directory holds the file's name in another spelling as
// well, as another file: DOS would see one name where the host has two.
// A short name (a message's N.MSG) is looked at in each of its few
// spellings, so that a large folder is not read again; a longer one from
// the directory itself, never from a kept listing. A spelling that leads
// to the file itself is the host's own case folding, not a twin.
constexpr int kLettersLookedAtOneByOne = 4;

bool SpelledOtherwiseBeside(const DriveAccess& access, const std::string& host) {
  struct stat ours;
  if (access.Stat(host, false, &ours) != 0) return false;
  const std::string name = NameOf(host);
  const std::string dir = DirectoryOf(host);
  std::vector<size_t> letters;
  for (size_t i = 0; i < name.size(); ++i)
    if (AsciiUpper(name[i]) != AsciiLower(name[i])) letters.push_back(i);
  auto twin = [&](const std::string& other) {
    struct stat st;
    return access.Stat(dir + "/" + other, false, &st) == 0 && (st.st_dev != ours.st_dev || st.st_ino != ours.st_ino);
  };
  if (letters.size() <= kLettersLookedAtOneByOne) {
    for (unsigned mask = 0; mask < (1u << letters.size()); ++mask) {
      std::string other = name;
      for (size_t b = 0; b < letters.size(); ++b)
        other[letters[b]] = (mask & (1u << b)) ? AsciiLower(name[letters[b]]) : AsciiUpper(name[letters[b]]);
      if (other != name && twin(other)) return true;
    }
    return false;
  }
  DirectoryStream names(access.OpenDirectory(dir));
  for (const char* other; (other = names.Next()) != nullptr;)
    if (name != other && EqualsIgnoringAsciiCase(name, other) && twin(other)) return true;
  return false;
}

DirectoryListings::OwnChange Entry(const std::string& host, bool made) {
  return {DirectoryOf(host), NameOf(host), made};
}

mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>((0666 & ~mask) | 0600);
}

}  // namespace

HostFileSystem::HostFileSystem(DriveMap drives, const std::string& host_cwd, Confinement confinement, bool read_only)
    : paths_(drives, host_cwd),
      access_(drives, confinement, read_only),
      listings_(access_),
      read_only_(read_only),
      new_file_mode_(NewFileMode()) {}

void HostFileSystem::Made(const std::string& host) { listings_.Changed({Entry(host, true)}); }

void HostFileSystem::Removed(const std::string& host) { listings_.Changed({Entry(host, false)}); }

// link() cannot replace an existing name (a symbolic link, even a dangling
// one, included); where the file system has no hard links, renameat2's
// RENAME_NOREPLACE does the same in one step. Neither sees a name in
// another case that another program made after the name was matched:
// the directory is read once the new name stands, and the new name is
// taken back where it has a twin, before the old one is let go.
int HostFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
  if (access_.Link(from, to) == 0) {
    if (SpelledOtherwiseBeside(access_, to)) {
      access_.Unlink(to);
      return EEXIST;
    }
    if (access_.Unlink(from) == 0) return 0;
    int err = errno;
    access_.Unlink(to);
    return err;
  }
  int err = errno;
  if (err == EEXIST || err == ENOENT || err == ENOTDIR || err == EXDEV || err == EACCES) return err;
  if (access_.RenameNoReplace(from, to) == 0) return 0;
  if (errno != EINVAL) return errno;
  // No way to refuse in one step: test, then rename.
  struct stat st;
  if (access_.Stat(to, false, &st) == 0) return EEXIST;
  return access_.Rename(from, to) == 0 ? 0 : errno;
}

DosError HostFileSystem::Fail(DosError error, std::string detail) {
  detail_ = std::move(detail);
  return error;
}

DosError HostFileSystem::FailErrno(int err, const std::string& host, HostCall call) {
  return Fail(DosErrorFromErrno(err, call, host), HostErrorText(err, call));
}

DosError HostFileSystem::Unmapped(const DosLocation& where) {
  if (!where.unread_name.empty())
    return Fail(where.error, "DOS finds nothing by \"" + where.unread_name +
                                 "\": one dot at most, with something before it");
  if (where.too_long)
    return Fail(where.error, "longer than DOS takes a path: 66 characters before the last backslash, 79 in all");
  if (paths_.drives().Empty()) return Fail(where.error, "no drive is mapped: FAXCRIER_DRIVES is not set");
  return Fail(where.error,
              std::string("drive ") + static_cast<char>('A' + where.drive) + ": is not mapped in FAXCRIER_DRIVES");
}

DosError HostFileSystem::HostPathOf(const Text& path, std::string* host, Looked* looked) {
  DosLocation where = paths_.Locate(path);
  if (where.error) return Unmapped(where);
  *host = Resolve(where, true, looked);
  return dos::kOk;
}

std::string HostFileSystem::Resolve(const DosPath& where, bool last_is_file, Looked* looked) {
  access_.ForgetAfterPause();
  if (names_generation_ != access_.generation()) {
    dir_names_.clear();
    names_generation_ = access_.generation();
  }
  std::string host = paths_.drives().dirs[static_cast<size_t>(where.drive)];
  for (size_t i = 0; i < where.parts.size(); ++i) {
    const std::string& part = where.parts[i];
    if (last_is_file && i + 1 == where.parts.size()) return JoinHost(host, listings_.Match(host, part, looked));
    std::string spelled = JoinHost(host, part);
    if (auto kept = dir_names_.find(spelled); kept != dir_names_.end()) {
      host = kept->second;
      continue;
    }
    // A directory there as spelled is the match, and opening it is the
    // look at it; any other entry, or none, is matched from the listing.
    if (access_.IsDirectory(spelled)) {
      host = spelled;
      dir_names_.emplace(std::move(spelled), host);
      continue;
    }
    Looked seen;
    std::string matched = JoinHost(host, listings_.Match(host, part, &seen));
    // Only a directory found as spelled is kept: a link may lead elsewhere
    // next time, another spelling may be made meanwhile.
    if (seen.kind == Looked::kThere && S_ISDIR(seen.st.st_mode)) dir_names_.emplace(std::move(spelled), matched);
    host = std::move(matched);
  }
  return host;
}

int HostFileSystem::StatOf(const std::string& host, bool follow, const Looked* looked, struct stat* st) {
  if (looked && looked->kind == Looked::kMissing) return ENOENT;
  if (looked && looked->kind == Looked::kThere && (!follow || !S_ISLNK(looked->st.st_mode))) {
    *st = looked->st;
    return 0;
  }
  return access_.Stat(host, follow, st) == 0 ? 0 : errno;
}

DosError HostFileSystem::Admit(int fd, uint8_t mode, FileHandle* handle) {
  auto refuse = [fd](DosError e) {
    close(fd);
    return e;
  };
  // The name may have changed since it was looked at: the descriptor says
  // what was opened. Only a regular file passes, and a regular file's
  // reads and writes take no notice of O_NONBLOCK, so the flag stays.
  struct stat st;
  if (fstat(fd, &st) != 0) return refuse(FailErrno(errno, "", HostCall::kHandle));
  if (std::string why = DosFileProblem(st, Writes(mode)); !why.empty())
    return refuse(Fail(dos::kAccessDenied, why));
  std::string why;
  if (DosError e = ClaimSharing(fd, mode, &why)) return refuse(Fail(e, why));
  modes_[fd] = mode;
  *handle = fd;
  return dos::kOk;
}

DosError HostFileSystem::OpenExisting(const std::string& host, bool follow, uint8_t mode, FileHandle* handle,
                                      const Looked* looked) {
  // The type is known before the name is opened, so a FIFO or a device is
  // refused without ever being opened.
  struct stat st;
  if (int err = StatOf(host, follow, looked, &st)) return FailErrno(err, host);
  if (std::string why = DosFileProblem(st, Writes(mode)); !why.empty()) return Fail(dos::kAccessDenied, why);
  // Read locks need a readable descriptor, so writing opens get read/write;
  // on a read-only file system a readable one, once the host says the
  // open it stands for would be allowed.
  if (read_only_ && Writes(mode) && faccessat(AT_FDCWD, host.c_str(), R_OK | W_OK, AT_EACCESS) != 0)
    return FailErrno(errno, host);
  int flags = (Writes(mode) && !read_only_ ? O_RDWR : O_RDONLY) | (follow ? 0 : O_NOFOLLOW);
  int fd = access_.Open(host, flags | kOpenFlags);
  if (fd < 0) return FailErrno(errno, host, follow ? HostCall::kOpen : HostCall::kOpenNoFollow);
  return Admit(fd, mode, handle);
}

DosError HostFileSystem::CreateFresh(const std::string& host, uint8_t mode, FileHandle* handle) {
  int fd = access_.Open(host, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | kOpenFlags, 0666);
  if (fd < 0) return FailErrno(errno, host);
  Made(host);
  // Whatever the umask, the program can write the file and delete it again.
  fchmod(fd, new_file_mode_);
  return Admit(fd, mode, handle);
}

DosError HostFileSystem::OpenOnHost(const Text& path, uint8_t mode, FileHandle* handle) {
  *handle = kNoHandle;
  detail_.clear();
  std::string host;
  Looked looked;
  if (DosError e = HostPathOf(path, &host, &looked)) return e;
  return OpenExisting(host, !Writes(mode), mode, handle, &looked);
}

DosError HostFileSystem::CreateOnHost(const Text& path, uint8_t mode, FileHandle* handle) {
  *handle = kNoHandle;
  detail_.clear();
  std::string host;
  Looked looked;
  if (DosError e = HostPathOf(path, &host, &looked)) return e;
  if (read_only_) return Fail(dos::kAccessDenied, "read-only: this run changes no file");
  for (int race = 0; race < kCreateRaces; ++race) {
    // The lookup's look at the name serves the first turn.
    const Looked* seen = race == 0 ? &looked : nullptr;
    struct stat st;
    if (int err = StatOf(host, false, seen, &st)) {
      if (err != ENOENT) return FailErrno(err, host);
      DosError e = CreateFresh(host, dos::CreateMode(mode), handle);
      if (e != dos::kFileExists) return e;
      continue;  // made by someone else just now: open that one
    }
    // Emptied only once the sharing protocol allows writing.
    if (DosError e = OpenExisting(host, false, dos::CreateMode(mode), handle, seen)) {
      if (e == dos::kFileNotFound) continue;  // gone again since lstat
      return e;
    }
    if (ftruncate(*handle, 0) != 0) {
      DosError e = FailErrno(errno, host);
      CloseOnHost(*handle);
      *handle = kNoHandle;
      return e;
    }
    return dos::kOk;
  }
  return Fail(dos::kAccessDenied, "the name kept changing while it was created");
}

DosError HostFileSystem::CreateNewOnHost(const Text& path, uint8_t mode, FileHandle* handle) {
  *handle = kNoHandle;
  detail_.clear();
  std::string host;
  if (DosError e = HostPathOf(path, &host)) return e;
  return CreateFresh(host, dos::CreateMode(mode), handle);
}

DosError HostFileSystem::ReadOnHost(FileHandle handle, void* buffer, size_t n, size_t* got) {
  *got = 0;
  if (!Known(handle)) return NotOpenError(handle);
  if (!ClaimOf(modes_[handle]).reads) return dos::kAccessDenied;
  char* out = static_cast<char*>(buffer);
  while (*got < n) {
    ssize_t r = read(handle, out + *got, n - *got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return FailErrno(errno, "", HostCall::kHandle);
    if (r == 0) break;
    *got += static_cast<size_t>(r);
  }
  return dos::kOk;
}

DosError HostFileSystem::WriteOnHost(FileHandle handle, const void* data, size_t n, size_t* put) {
  *put = 0;
  if (!Known(handle)) return NotOpenError(handle);
  if (!Writes(modes_[handle]) || read_only_) return dos::kAccessDenied;
  const char* in = static_cast<const char*>(data);
  // A signal never cuts a write short: the loop goes on until all is stored
  // or the disk refuses more.
  while (*put < n) {
    ssize_t w = write(handle, in + *put, n - *put);
    if (w < 0 && errno == EINTR) continue;
    // A write that stores nothing is a full disk.
    if (w <= 0) return FailErrno(w == 0 ? ENOSPC : errno, "", HostCall::kWrite);
    *put += static_cast<size_t>(w);
  }
  return dos::kOk;
}

DosError HostFileSystem::SeekOnHost(FileHandle handle, int64_t pos) {
  if (!Known(handle)) return NotOpenError(handle);
  // DOS takes the position as an unsigned 32-bit number.
  off_t target = static_cast<off_t>(static_cast<uint32_t>(pos));
  if (lseek(handle, target, SEEK_SET) < 0) return FailErrno(errno, "", HostCall::kHandle);
  return dos::kOk;
}

DosError HostFileSystem::SizeOnHost(FileHandle handle, int64_t* size) {
  if (!Known(handle)) return NotOpenError(handle);
  struct stat st;
  if (fstat(handle, &st) != 0) return FailErrno(errno, "", HostCall::kHandle);
  *size = static_cast<int64_t>(st.st_size);
  return dos::kOk;
}

DosError HostFileSystem::FlushOnHost(FileHandle handle) {
  if (!Known(handle)) return NotOpenError(handle);
  if (fsync(handle) != 0) {
    if (DosError e = DosErrorFromErrno(errno, HostCall::kFlush)) return Fail(e, HostErrorText(errno));
  }
  return dos::kOk;
}

DosError HostFileSystem::TruncateOnHost(FileHandle handle) {
  if (!Known(handle)) return NotOpenError(handle);
  if (read_only_) return dos::kAccessDenied;
  off_t here = lseek(handle, 0, SEEK_CUR);
  if (here < 0 || ftruncate(handle, here) != 0) return FailErrno(errno, "", HostCall::kHandle);
  return dos::kOk;
}

DosError HostFileSystem::CloseOnHost(FileHandle handle) {
  if (!Known(handle)) return NotOpenError(handle);
  modes_.erase(handle);
  // The descriptor is gone even when close() reports an error (Linux).
  if (close(handle) != 0 && errno != EINTR) return FailErrno(errno, "", HostCall::kHandle);
  return dos::kOk;
}

DosError HostFileSystem::DeleteOnHost(const Text& path) {
  detail_.clear();
  std::string host;
  Looked looked;
  if (DosError e = HostPathOf(path, &host, &looked)) return e;
  struct stat st;
  if (int err = StatOf(host, false, &looked, &st)) return FailErrno(err, host);
  if (std::string why = EntryTypeProblem(st); !why.empty()) return Fail(dos::kAccessDenied, why);
  if (!(st.st_mode & S_IWUSR)) return Fail(dos::kAccessDenied, "read-only");
  // As with SHARE loaded, a file that someone has open is not deleted:
  // that is a sharing refusal, which ends when the other lets go.
  int fd = access_.Open(host, O_RDONLY | O_NOFOLLOW | kOpenFlags);
  if (fd >= 0) {
    struct stat opened;
    bool same = fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino;
    bool in_use = same && HeldOpenByOthers(fd);
    close(fd);
    if (in_use) return Fail(dos::kSharingViolation, "held open by another program");
  }
  if (access_.Unlink(host) != 0) return FailErrno(errno, host);
  Removed(host);
  return dos::kOk;
}

DosError HostFileSystem::RenameOnHost(const Text& from, const Text& to) {
  detail_.clear();
  DosLocation src = paths_.Locate(from);
  DosLocation dst = paths_.Locate(to);
  std::string host_from, host_to;
  Looked looked;
  if (DosError e = HostPathOf(from, &host_from, &looked)) return e;
  if (DosError e = HostPathOf(to, &host_to)) return e;
  if (src.drive != dst.drive) return FailErrno(EXDEV, host_to);
  struct stat st;
  if (int err = StatOf(host_from, false, &looked, &st)) return FailErrno(err, host_from);
  if (host_from == host_to) return Fail(dos::kFileExists, "exists");
  int err = RenameNoReplace(host_from, host_to);
  if (err) {
    // A refused rename may still have made and taken away a link.
    listings_.MayHaveChanged(DirectoryOf(host_from));
    listings_.MayHaveChanged(DirectoryOf(host_to));
    return FailErrno(err, host_to);
  }
  listings_.Changed({Entry(host_from, false), Entry(host_to, true)});
  if (S_ISDIR(st.st_mode)) dir_names_.clear();  // its old name led to it
  return dos::kOk;
}

DosError HostFileSystem::Told(DosError error) {
  if (error != dos::kOk) Explain(std::move(detail_));
  detail_.clear();
  return error;
}

DosError HostFileSystem::DoOpen(const Text& path, uint8_t mode, FileHandle* handle) {
  return Told(OpenOnHost(path, mode, handle));
}
DosError HostFileSystem::DoCreate(const Text& path, uint8_t mode, FileHandle* handle) {
  return Told(CreateOnHost(path, mode, handle));
}
DosError HostFileSystem::DoCreateNew(const Text& path, uint8_t mode, FileHandle* handle) {
  return Told(CreateNewOnHost(path, mode, handle));
}
DosError HostFileSystem::DoRead(FileHandle handle, void* buffer, size_t n, size_t* got) {
  return Told(ReadOnHost(handle, buffer, n, got));
}
DosError HostFileSystem::DoWrite(FileHandle handle, const void* data, size_t n, size_t* put) {
  return Told(WriteOnHost(handle, data, n, put));
}
DosError HostFileSystem::DoSeek(FileHandle handle, int64_t pos) { return Told(SeekOnHost(handle, pos)); }
DosError HostFileSystem::DoSize(FileHandle handle, int64_t* size) { return Told(SizeOnHost(handle, size)); }
DosError HostFileSystem::DoFlush(FileHandle handle) { return Told(FlushOnHost(handle)); }
DosError HostFileSystem::DoTruncate(FileHandle handle) { return Told(TruncateOnHost(handle)); }
DosError HostFileSystem::DoClose(FileHandle handle) { return Told(CloseOnHost(handle)); }
DosError HostFileSystem::DoDelete(const Text& path) { return Told(DeleteOnHost(path)); }
DosError HostFileSystem::DoRename(const Text& from, const Text& to) { return Told(RenameOnHost(from, to)); }

std::unique_ptr<DirSearch> HostFileSystem::DoSearch(const Text& pattern, uint8_t attr_mask) {
  detail_.clear();
  DosLocation where = paths_.Locate(pattern);
  if (where.error) {
    DosError refused = Unmapped(where);
    return std::make_unique<HostDirSearch>(refused, std::exchange(detail_, std::string()));
  }
  std::string name = TakeSearchName(where);
  std::string dir = Resolve(where, false, nullptr);
  return std::make_unique<HostDirSearch>(std::move(dir), name, attr_mask, &access_, &listings_);
}

// An unmapped drive is expanded by name only, as DOS does for any drive.
Text HostFileSystem::FullPath(const Text& path) { return DosFullPathText(paths_.Locate(path)); }

std::string HostFileSystem::HostPathFor(const Text& path) {
  std::string host;
  std::string detail = detail_;  // asking for a name is no operation that fails
  DosError e = HostPathOf(path, &host);
  detail_ = detail;
  return e == dos::kOk ? host : std::string();
}

}  // namespace fc
