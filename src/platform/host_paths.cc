#include "platform/host_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "platform/wildcard.h"

namespace fc {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsSlash(char c) { return c == '/'; }

int DriveIndex(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return -1;
}

// The non-empty components between separators.
std::vector<std::string> Split(std::string_view text, bool (*is_separator)(char)) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : text) {
    if (is_separator(c)) {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// A DOS path's components: "\\" and "/" both separate.
std::vector<std::string> SplitAny(std::string_view text) { return Split(text, IsSeparator); }

// "." and ".." applied to a stack that never climbs above its root.
void Apply(std::vector<std::string>& stack, const std::vector<std::string>& parts) {
  for (const auto& p : parts) {
    if (p == ".") continue;
    if (p == "..") {
      if (!stack.empty()) stack.pop_back();
      continue;
    }
    stack.push_back(p);
  }
}

std::string Normalized(const std::string& dir, const std::string& cwd) {
  std::vector<std::string> stack;
  if (dir.empty() || dir[0] != '/') Apply(stack, SplitAny(cwd));
  Apply(stack, Split(dir, IsSlash));
  std::string out;
  for (const auto& p : stack) out += "/" + p;
  return out.empty() ? "/" : out;
}

// True when `dir` is `path` or a directory above it; *rest gets the
// components below it.
bool Holds(const std::string& dir, const std::string& path, std::vector<std::string>* rest) {
  if (dir == "/") {
    *rest = SplitAny(path);
    return true;
  }
  if (path.compare(0, dir.size(), dir) != 0) return false;
  if (path.size() > dir.size() && path[dir.size()] != '/') return false;
  *rest = Split(std::string_view(path).substr(dir.size()), IsSlash);
  return true;
}

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

}  // namespace

const std::string& DriveMap::Of(char letter) const {
  static const std::string kNone;
  int i = DriveIndex(letter);
  return i < 0 ? kNone : dirs[static_cast<size_t>(i)];
}

DriveMap ParseDriveMap(std::string_view text, const std::string& cwd) {
  DriveMap map;
  while (!text.empty()) {
    size_t end = text.find(';');
    std::string_view entry = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    if (entry.size() < 3 || entry[1] != '=' || DriveIndex(entry[0]) < 0) continue;
    std::string dir = Normalized(std::string(entry.substr(2)), cwd);
    // The current directory comes from getcwd(), which has no symbolic links.
    if (char* real = realpath(dir.c_str(), nullptr)) {
      dir = real;
      free(real);
    }
    map.dirs[static_cast<size_t>(DriveIndex(entry[0]))] = dir;
  }
  return map;
}

std::string JoinHost(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string MatchDirectoryEntry(const std::string& dir, const std::string& name) {
  struct stat st;
  std::string exact = JoinHost(dir, name);
  if (lstat(exact.c_str(), &st) == 0) return name;
  std::unique_ptr<DIR, DirCloser> d(opendir(dir.c_str()));
  if (!d) return name;
  std::string best;
  bool found = false;
  while (dirent* e = readdir(d.get())) {
    std::string_view candidate = e->d_name;
    if (!EqualsIgnoringCase(candidate, name)) continue;
    if (!found || candidate < best) best = candidate;
    found = true;
  }
  return found ? best : name;
}

PathResolver::PathResolver(DriveMap drives, const std::string& host_cwd) : drives_(std::move(drives)) {
  std::string cwd = Normalized(host_cwd, "/");
  size_t deepest = 0;
  for (int i = 0; i < 26; ++i) {
    const std::string& dir = drives_.dirs[static_cast<size_t>(i)];
    std::vector<std::string> rest;
    if (dir.empty() || !Holds(dir, cwd, &rest)) continue;
    if (current_drive_ >= 0 && dir.size() <= deepest) continue;
    current_drive_ = i;
    deepest = dir.size();
    current_dir_ = rest;
  }
  if (current_drive_ < 0) current_dir_ = SplitAny(cwd);
}

DosLocation PathResolver::Locate(std::string_view path) const {
  DosLocation where;
  int drive = current_drive_;
  if (path.size() >= 2 && path[1] == ':' && DriveIndex(path[0]) >= 0) {
    drive = DriveIndex(path[0]);
    path.remove_prefix(2);
    if (drives_.dirs[static_cast<size_t>(drive)].empty()) {
      where.error = dos::kPathNotFound;
      return where;
    }
  }
  where.drive = drive;
  bool rooted = !path.empty() && IsSeparator(path.front());
  if (!rooted && drive == current_drive_) where.parts = current_dir_;
  Apply(where.parts, SplitAny(path));
  where.trailing_separator = !path.empty() && IsSeparator(path.back());
  return where;
}

std::string PathResolver::RootOf(int drive) const {
  return drive < 0 ? std::string("/") : drives_.dirs[static_cast<size_t>(drive)];
}

std::string PathResolver::HostPath(const DosLocation& where) const {
  return HostPath(where, where.parts.size());
}

std::string PathResolver::HostPath(const DosLocation& where, size_t count) const {
  std::string host = RootOf(where.drive);
  for (size_t i = 0; i < count && i < where.parts.size(); ++i)
    host = JoinHost(host, MatchDirectoryEntry(host, where.parts[i]));
  return host;
}

std::string PathResolver::FullText(const DosLocation& where) {
  const bool dos = where.drive >= 0;
  const char sep = dos ? '\\' : '/';
  std::string full = dos ? std::string(1, static_cast<char>('A' + where.drive)) + ":" : std::string();
  for (const auto& p : where.parts) full += sep + p;
  if (where.parts.empty() || where.trailing_separator) full += sep;
  // DOS spells its full paths in upper case; host paths keep their case.
  if (dos)
    for (char& c : full)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return full;
}

}  // namespace fc
