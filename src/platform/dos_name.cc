#include "platform/dos_name.h"

namespace fc {
namespace {

std::string_view WithoutTrailingBlanks(std::string_view part) {
  while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
  return part;
}

}  // namespace

bool WithinDosPathLimits(std::string_view full) {
  if (full.size() > kDosPathMax) return false;
  size_t last = full.find_last_of('\\');
  // A path ending in a backslash is a directory's; a name in the root has
  // the root's "D:\\" for its directory.
  size_t directory = last == std::string_view::npos ? full.size() : last <= 2 ? 3 : last;
  if (!full.empty() && full.back() == '\\') directory = full.size() - 1;
  return directory <= kDosDirectoryPathMax;
}

bool DosTakesPath(DosPath where) {
  for (std::string& part : where.parts)
    if (std::optional<std::string> read = DosReadName(part)) part = std::move(*read);
  return WithinDosPathLimits(DosFullPathText(where));
}

std::optional<std::string> DosReadName(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = WithoutTrailingBlanks(name.substr(0, dot));
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (ext.find('.') != std::string_view::npos || base.empty()) return std::nullopt;
  ext = WithoutTrailingBlanks(ext);
  std::string read(base);
  if (!ext.empty()) read.append(".").append(ext);
  return read;
}

}  // namespace fc
