#include "platform/host/attributes.h"

#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/dos_terms.h"

namespace fc {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<uint8_t> StoredAttributes(const std::string& host_path, bool on_fat) {
  if (on_fat) {
    int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    uint32_t attrs = 0;
    bool ok = ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &attrs) == 0;
    close(fd);
    if (ok) return static_cast<uint8_t>(attrs);
    return std::nullopt;
  }
  char value[64];
  ssize_t n = getxattr(host_path.c_str(), "user.DOSATTRIB", value, sizeof value);
  if (n <= 0) return std::nullopt;
  return ParseDosAttribText(std::string_view(value, static_cast<size_t>(n)));
}

bool IsOnFatFileSystem(const std::string& host_path) {
  struct statfs fs;
  return statfs(host_path.c_str(), &fs) == 0 && fs.f_type == MSDOS_SUPER_MAGIC;
}

std::optional<uint8_t> ParseDosAttribText(std::string_view value) {
  if (value.size() < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X')) return std::nullopt;
  unsigned result = 0;
  size_t digits = 0;
  for (size_t i = 2; i < value.size() && HexDigit(value[i]) >= 0; ++i, ++digits)
    result = (result << 4) | static_cast<unsigned>(HexDigit(value[i]));
  if (digits == 0) return std::nullopt;
  return static_cast<uint8_t>(result);
}

uint8_t HostAttributes(const std::string& host_path, const struct stat& st, bool on_fat) {
  return AttributesOf(st, StoredAttributes(host_path, on_fat));
}

uint8_t AttributesOf(const struct stat& st, std::optional<uint8_t> stored) {
  const bool directory = S_ISDIR(st.st_mode);
  uint8_t attrs = directory ? dos::kAttrDirectory : dos::kAttrArchive;
  if (stored) {
    attrs = static_cast<uint8_t>(*stored & (dos::kAttrHidden | dos::kAttrSystem | dos::kAttrArchive));
    if (directory) attrs = static_cast<uint8_t>((attrs & ~dos::kAttrArchive) | dos::kAttrDirectory);
  }
  if (!directory && !(st.st_mode & S_IWUSR)) attrs |= dos::kAttrReadOnly;
  return attrs;
}

}  // namespace fc
