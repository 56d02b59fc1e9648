#include "platform/host/file_kind.h"

#include <cstdint>

namespace fc {
namespace {

// Files of this size or larger cannot be a DOS file.
constexpr int64_t kDosFileLimit = int64_t{1} << 32;

}  // namespace

std::string EntryTypeProblem(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return "";
  if (S_ISLNK(st.st_mode)) return "a symbolic link";
  if (S_ISDIR(st.st_mode)) return "a directory, not a regular file";
  if (S_ISFIFO(st.st_mode)) return "a FIFO, not a regular file";
  if (S_ISCHR(st.st_mode)) return "a character device, not a regular file";
  if (S_ISBLK(st.st_mode)) return "a block device, not a regular file";
  if (S_ISSOCK(st.st_mode)) return "a socket, not a regular file";
  return "not a regular file";
}

std::string DosFileProblem(const struct stat& st, bool writes) {
  if (std::string type = EntryTypeProblem(st); !type.empty()) return type;
  // The owner's write bit is DOS's read-only attribute; it binds root too.
  if (writes && !(st.st_mode & S_IWUSR)) return "read-only";
  if (static_cast<int64_t>(st.st_size) >= kDosFileLimit) return "4 GiB or larger";
  return "";
}

}  // namespace fc
