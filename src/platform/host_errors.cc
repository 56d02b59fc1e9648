#include "platform/host_errors.h"

#include <sys/stat.h>

#include <cerrno>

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

}  // namespace fc
