#include "platform/host_errors.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace fc {
namespace {

bool ParentIsDirectory(const std::string& host_path) {
  size_t slash = host_path.find_last_of('/');
  if (slash == std::string::npos) return true;  // relative to the current directory
  std::string parent = slash == 0 ? "/" : host_path.substr(0, slash);
  struct stat st;
  return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

DosError DosErrorFromErrno(int err, const std::string& host_path) {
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
      return 17;  // not the same device
    default:
      return dos::kAccessDenied;
  }
}

std::string HostErrorText(int err) {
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
    default: {
      std::string text = std::strerror(err);
      if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
      return text;
    }
  }
}

}  // namespace fc
