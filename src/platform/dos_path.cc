#include "platform/dos_path.h"

#include "platform/ascii.h"

namespace fc {
namespace {

bool IsDosSeparator(char c) { return kDosSeparators.find(c) != std::string_view::npos; }

}  // namespace

int DriveNumber(char letter) {
  char upper = AsciiUpper(letter);
  return upper >= 'A' && upper <= 'Z' ? upper - 'A' : -1;
}

std::vector<std::string> SplitComponents(std::string_view text, std::string_view separators) {
  std::vector<std::string> parts;
  while (!text.empty()) {
    size_t end = text.find_first_of(separators);
    if (end != 0) parts.emplace_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return parts;
}

void Descend(std::vector<std::string>& dir, std::string_view path, std::string_view separators) {
  for (std::string& part : SplitComponents(path, separators)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!dir.empty()) dir.pop_back();
      continue;
    }
    dir.push_back(std::move(part));
  }
}

DosPath ResolveDosPath(std::string_view path, int current_drive, const std::vector<std::string>& current_dir) {
  path = UpToFirstNul(path);
  DosPath where;
  where.drive = current_drive;
  if (path.size() >= 2 && path[1] == ':' && DriveNumber(path[0]) >= 0) {
    where.drive = DriveNumber(path[0]);
    path.remove_prefix(2);
  }
  const bool rooted = !path.empty() && IsDosSeparator(path.front());
  if (!rooted && where.drive == current_drive) where.parts = current_dir;
  Descend(where.parts, path, kDosSeparators);
  where.trailing_separator = !path.empty() && IsDosSeparator(path.back());
  return where;
}

std::string DosFullPathText(const DosPath& where) {
  std::string full{DriveLetter(where.drive), ':'};
  for (const std::string& part : where.parts) full += '\\' + part;
  if (where.parts.empty() || where.trailing_separator) full += '\\';
  return AsciiUpper(full);
}

std::string TakeSearchName(DosPath& where) {
  if (where.trailing_separator || where.parts.empty()) return "";
  std::string name = std::move(where.parts.back());
  where.parts.pop_back();
  return name;
}

}  // namespace fc
