#include "platform/host_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host_dir_search.h"
#include "platform/host_errors.h"
#include "platform/host_share_lock.h"

namespace fc {
namespace {

bool Writes(uint8_t mode) { return dos::AccessOf(mode) != dos::kAccessRead; }

// Creates take part as read/write with the caller's sharing bits.
uint8_t CreateMode(uint8_t mode) { return dos::kAccessReadWrite | dos::SharingOf(mode); }

// link() cannot replace an existing name; where the file system has no
// hard links, renameat2's RENAME_NOREPLACE does the same in one step.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (link(from.c_str(), to.c_str()) == 0) {
    if (unlink(from.c_str()) == 0) return 0;
    int err = errno;
    unlink(to.c_str());
    return err;
  }
  int err = errno;
  if (err == EEXIST || err == ENOENT || err == ENOTDIR || err == EXDEV) return err;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL) return errno;
  // No way to refuse in one step: test, then rename.
  struct stat st;
  if (lstat(to.c_str(), &st) == 0) return EEXIST;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

HostFileSystem::HostFileSystem(DriveMap drives, const std::string& host_cwd)
    : paths_(std::move(drives), host_cwd) {}

DosError HostFileSystem::HostPathOf(const Text& path, std::string* host) {
  DosLocation where = paths_.Locate(path);
  if (where.error) return where.error;
  *host = paths_.HostPath(where);
  return dos::kOk;
}

DosError HostFileSystem::OpenHost(const std::string& host, int flags, uint8_t mode, FileHandle* handle) {
  int fd = open(host.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return DosErrorFromErrno(errno, host);
  struct stat st;
  DosError e = dos::kOk;
  if (fstat(fd, &st) != 0) e = DosErrorFromErrno(errno, host);
  // Directories, devices and read-only files (even for root) are refused, as DOS does.
  else if (!S_ISREG(st.st_mode) || (Writes(mode) && !(st.st_mode & S_IWUSR)))
    e = dos::kAccessDenied;
  else
    e = ClaimSharing(fd, mode);
  if (e != dos::kOk) {
    close(fd);
    return e;
  }
  modes_[fd] = mode;
  *handle = fd;
  return dos::kOk;
}

DosError HostFileSystem::Open(const Text& path, uint8_t mode, FileHandle* handle) {
  *handle = kNoHandle;
  std::string host;
  if (DosError e = HostPathOf(path, &host)) return e;
  // Read locks need a readable descriptor, so writing opens get read/write.
  return OpenHost(host, Writes(mode) ? O_RDWR : O_RDONLY, mode, handle);
}

DosError HostFileSystem::Create(const Text& path, uint8_t mode, FileHandle* handle) {
  *handle = kNoHandle;
  std::string host;
  if (DosError e = HostPathOf(path, &host)) return e;
  // Emptied only once the sharing protocol allows writing.
  if (DosError e = OpenHost(host, O_RDWR | O_CREAT, CreateMode(mode), handle)) return e;
  if (ftruncate(*handle, 0) != 0) {
    DosError e = DosErrorFromErrno(errno, host);
    Close(*handle);
    *handle = kNoHandle;
    return e;
  }
  return dos::kOk;
}

DosError HostFileSystem::CreateNew(const Text& path, uint8_t mode, FileHandle* handle) {
  *handle = kNoHandle;
  std::string host;
  if (DosError e = HostPathOf(path, &host)) return e;
  return OpenHost(host, O_RDWR | O_CREAT | O_EXCL, CreateMode(mode), handle);
}

DosError HostFileSystem::Read(FileHandle handle, void* buffer, size_t n, size_t* got) {
  *got = 0;
  if (!Known(handle)) return NotOpenError(handle);
  if (dos::AccessOf(modes_[handle]) == dos::kAccessWrite) return dos::kAccessDenied;
  char* out = static_cast<char*>(buffer);
  while (*got < n) {
    ssize_t r = read(handle, out + *got, n - *got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return DosErrorFromErrno(errno);
    if (r == 0) break;
    *got += static_cast<size_t>(r);
  }
  return dos::kOk;
}

DosError HostFileSystem::Write(FileHandle handle, const void* data, size_t n, size_t* put) {
  *put = 0;
  if (!Known(handle)) return NotOpenError(handle);
  if (!Writes(modes_[handle])) return dos::kAccessDenied;
  const char* in = static_cast<const char*>(data);
  // A signal never cuts a write short: the loop goes on until all is stored
  // or the disk refuses more.
  while (*put < n) {
    ssize_t w = write(handle, in + *put, n - *put);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      DosError e = w == 0 ? dos::kDiskWrite : DosErrorFromErrno(errno);
      return e == dos::kAccessDenied || e == dos::kInvalidHandle ? e : dos::kDiskWrite;
    }
    *put += static_cast<size_t>(w);
  }
  return dos::kOk;
}

DosError HostFileSystem::Seek(FileHandle handle, int64_t pos) {
  if (!Known(handle)) return NotOpenError(handle);
  // DOS takes the position as an unsigned 32-bit number.
  off_t target = static_cast<off_t>(static_cast<uint32_t>(pos));
  if (lseek(handle, target, SEEK_SET) < 0) return DosErrorFromErrno(errno);
  return dos::kOk;
}

DosError HostFileSystem::Size(FileHandle handle, int64_t* size) {
  if (!Known(handle)) return NotOpenError(handle);
  struct stat st;
  if (fstat(handle, &st) != 0) return DosErrorFromErrno(errno);
  *size = static_cast<int64_t>(st.st_size);
  return dos::kOk;
}

DosError HostFileSystem::Flush(FileHandle handle) {
  if (!Known(handle)) return NotOpenError(handle);
  if (fsync(handle) != 0 && errno != EINVAL && errno != EROFS) return dos::kDiskWrite;
  return dos::kOk;
}

DosError HostFileSystem::Truncate(FileHandle handle) {
  if (!Known(handle)) return NotOpenError(handle);
  off_t here = lseek(handle, 0, SEEK_CUR);
  if (here < 0 || ftruncate(handle, here) != 0) return DosErrorFromErrno(errno);
  return dos::kOk;
}

DosError HostFileSystem::Close(FileHandle handle) {
  if (!Known(handle)) return NotOpenError(handle);
  modes_.erase(handle);
  // The descriptor is gone even when close() reports an error (Linux).
  if (close(handle) != 0 && errno != EINTR) return DosErrorFromErrno(errno);
  return dos::kOk;
}

DosError HostFileSystem::Delete(const Text& path) {
  std::string host;
  if (DosError e = HostPathOf(path, &host)) return e;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return DosErrorFromErrno(errno, host);
  if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) return dos::kAccessDenied;
  // As with SHARE loaded, a file that someone has open is not deleted.
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd >= 0) {
    bool in_use = MarkerHeldByOthers(fd, kMarkerRead) || MarkerHeldByOthers(fd, kMarkerWrite);
    close(fd);
    if (in_use) return dos::kAccessDenied;
  }
  if (unlink(host.c_str()) != 0) return DosErrorFromErrno(errno, host);
  return dos::kOk;
}

DosError HostFileSystem::Rename(const Text& from, const Text& to) {
  DosLocation src = paths_.Locate(from);
  DosLocation dst = paths_.Locate(to);
  if (src.error) return src.error;
  if (dst.error) return dst.error;
  if (src.drive != dst.drive) return 17;  // not the same device
  std::string host_from = paths_.HostPath(src);
  std::string host_to = paths_.HostPath(dst);
  struct stat st;
  if (lstat(host_from.c_str(), &st) != 0) return DosErrorFromErrno(errno, host_from);
  if (host_from == host_to) return dos::kFileExists;
  if (int err = RenameNoReplace(host_from, host_to)) return DosErrorFromErrno(err, host_to);
  return dos::kOk;
}

std::unique_ptr<DirSearch> HostFileSystem::Search(const Text& pattern, uint8_t attr_mask) {
  DosLocation where = paths_.Locate(pattern);
  if (where.error) return std::make_unique<HostDirSearch>(where.error);
  // A trailing separator searches the directory itself for an empty name.
  std::string name;
  size_t dir_count = where.parts.size();
  if (!where.trailing_separator && !where.parts.empty()) {
    name = where.parts.back();
    --dir_count;
  }
  return std::make_unique<HostDirSearch>(paths_.HostPath(where, dir_count), name, attr_mask);
}

Text HostFileSystem::FullPath(const Text& path) {
  DosLocation where = paths_.Locate(path);
  if (where.error) {
    // An unmapped drive: expanded by name only, as DOS does for any drive.
    Text full = path.substr(0, 2);
    DosLocation rest = paths_.Locate("\\" + path.substr(2));
    rest.drive = 0;
    Text tail = PathResolver::FullText(rest).substr(2);
    for (auto& c : full) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return full + tail;
  }
  return PathResolver::FullText(where);
}

}  // namespace fc

namespace fc {

std::string HostFileSystem::HostPathFor(const Text& path) {
  std::string host;
  return HostPathOf(path, &host) == dos::kOk ? host : std::string();
}

}  // namespace fc
