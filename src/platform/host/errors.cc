#include "platform/host/errors.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/ascii.h"

namespace fc {
namespace {

bool ParentIsDirectory(const std::string& host_path) {
  size_t slash = host_path.find_last_of('/');
  if (slash == std::string::npos) return true;  // relative to the current directory
  std::string parent = slash == 0 ? "/" : host_path.substr(0, slash);
  struct stat st;
  return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Refused(int err) { return err == EWOULDBLOCK || err == EAGAIN || err == EACCES; }

// What the errno means whatever the call.
DosError CommonMeaning(int err, const std::string& host_path) {
  switch (err) {
    case 0:
      return dos::kOk;
    case ENOENT:
      return ParentIsDirectory(host_path) ? dos::kFileNotFound : dos::kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dos::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos::kTooManyOpenFiles;
    case ENOMEM:
      return dos::kNotEnoughMemory;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
    case EWOULDBLOCK:
      return dos::kAccessDenied;
    case EBADF:
      return dos::kInvalidHandle;
    case EEXIST:
    case ENOTEMPTY:
      return dos::kFileExists;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return dos::kDiskWrite;
    case EXDEV:
      return dos::kNotSameDevice;
    default:
      return dos::kAccessDenied;
  }
}

}  // namespace

DosError DosErrorFromErrno(int err, HostCall call, const std::string& host_path) {
  if (err == 0) return dos::kOk;
  switch (call) {
    case HostCall::kOpen:
    case HostCall::kOpenNoFollow:
      // A lease (as a file server keeps one) breaks when waited for.
      if (err == EWOULDBLOCK) return dos::kSharingViolation;
      if (err == ELOOP && call == HostCall::kOpenNoFollow) return dos::kAccessDenied;
      break;
    case HostCall::kLock:
      // Someone holds the lock: waiting may cure it. Any other failure is
      // a file system without such locks, which waiting does not change.
      return Refused(err) ? dos::kSharingViolation : dos::kAccessDenied;
    case HostCall::kWrite: {
      DosError e = CommonMeaning(err, host_path);
      return e == dos::kAccessDenied || e == dos::kInvalidHandle ? e : dos::kDiskWrite;
    }
    case HostCall::kFlush:
      return err == EINVAL || err == EROFS ? dos::kOk : dos::kDiskWrite;
    case HostCall::kPath:
    case HostCall::kHandle:
      break;
  }
  return CommonMeaning(err, host_path);
}

bool LookItselfFailed(int err) {
  switch (err) {
    case 0:
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EACCES:
    case EPERM:
    case EXDEV:
      return false;
    default:
      return true;
  }
}

std::string HostErrorText(int err, HostCall call) {
  if ((call == HostCall::kOpen || call == HostCall::kOpenNoFollow) && err == EWOULDBLOCK)
    return "held by another program under a lease";
  if (call == HostCall::kOpenNoFollow && err == ELOOP) return "a symbolic link";
  if (call == HostCall::kLock)
    return Refused(err) ? "held by another program" : "the file system keeps no locks for sharing modes";
  switch (err) {
    case ENOENT: return "no such file or directory";
    case ENOTDIR: return "a part of the path is not a directory";
    case ENAMETOOLONG: return "the name is too long";
    case ELOOP: return "too many symbolic links";
    case EMFILE:
    case ENFILE: return "too many open files";
    case EACCES: return "permission denied";
    case EPERM: return "not permitted (an immutable or append-only file)";
    case EROFS: return "read-only file system";
    case EISDIR: return "a directory, not a regular file";
    case ETXTBSY: return "a program that is running";
    case EBUSY: return "busy";
    case EEXIST: return "exists";
    case ENOTEMPTY: return "the directory is not empty";
    case ENOSPC: return "no space left on the device";
    case EFBIG: return "too large for the file system or the size limit";
    case EDQUOT: return "the disk quota is used up";
    case EXDEV: return "not on the same drive";
    case ENXIO: return "not a regular file";
    case ENOMEM: return "out of memory";
    default: {
      std::string text = std::strerror(err);
      if (!text.empty()) text[0] = AsciiLower(text[0]);
      return text;
    }
  }
}

}  // namespace fc
