#include "platform/host_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/asciiz_path.h"
#include "platform/host_errors.h"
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

bool DriveMap::Empty() const {
  for (const auto& dir : dirs)
    if (!dir.empty()) return false;
  return true;
}

namespace {

// The entries of a map text: split by ';', blanks before each passed over,
// empty ones left out.
std::vector<std::string_view> DriveEntries(std::string_view text) {
  std::vector<std::string_view> entries;
  while (!text.empty()) {
    size_t end = text.find(';');
    std::string_view entry = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    if (!entry.empty()) entries.push_back(entry);
  }
  return entries;
}

std::string Quoted(std::string_view entry) { return "entry \"" + std::string(entry) + "\""; }

// What is wrong with one entry, or empty.
std::string EntryProblem(std::string_view entry) {
  size_t equals = entry.find('=');
  if (equals == std::string_view::npos)
    return Quoted(entry) + " has no '=' (write a drive letter, '=' and a host directory)";
  std::string_view letter = entry.substr(0, equals);
  std::string dir(entry.substr(equals + 1));
  if (letter.size() != 1 || DriveIndex(letter[0]) < 0)
    return Quoted(entry) + ": \"" + std::string(letter) + "\" is not a drive letter A-Z";
  if (dir.empty()) return Quoted(entry) + " names no directory";
  if (dir[0] != '/') return Quoted(entry) + ": " + dir + " is not an absolute path";
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) return Quoted(entry) + ": " + dir + ": " + HostErrorText(errno);
  if (!S_ISDIR(st.st_mode)) return Quoted(entry) + ": " + dir + " is not a directory";
  return "";
}

}  // namespace

std::string DriveMapProblem(std::string_view text) {
  std::vector<std::string_view> entries = DriveEntries(text);
  if (entries.empty())
    return text.empty() ? "FAXCRIER_DRIVES is empty: map the drives, as C=/srv/fido/c;D=/srv/fido/d"
                        : "FAXCRIER_DRIVES maps no drive: map them as C=/srv/fido/c;D=/srv/fido/d";
  std::array<bool, 26> seen{};
  for (std::string_view entry : entries) {
    if (std::string problem = EntryProblem(entry); !problem.empty()) return "FAXCRIER_DRIVES: " + problem;
    size_t drive = static_cast<size_t>(DriveIndex(entry[0]));
    if (seen[drive])
      return "FAXCRIER_DRIVES maps drive " + std::string(1, static_cast<char>('A' + drive)) + ": twice";
    seen[drive] = true;
  }
  return "";
}

DriveMap ParseDriveMap(std::string_view text, const std::string& cwd) {
  DriveMap map;
  for (std::string_view entry : DriveEntries(text)) {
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
  int first = -1;
  size_t deepest = 0;
  bool held = false;
  for (int i = 0; i < 26; ++i) {
    const std::string& dir = drives_.dirs[static_cast<size_t>(i)];
    if (dir.empty()) continue;
    if (first < 0) first = i;
    std::vector<std::string> rest;
    if (!Holds(dir, cwd, &rest) || (held && dir.size() <= deepest)) continue;
    current_drive_ = i;
    deepest = dir.size();
    current_dir_ = rest;
    held = true;
  }
  // Outside every drive, DOS still has a current drive: the first one, at
  // its root, so that no path ever lands outside the drives.
  if (!held && first >= 0) current_drive_ = first;
}

DosLocation PathResolver::Locate(std::string_view path) const {
  path = AsciizPath(path);
  DosLocation where;
  int drive = current_drive_;
  if (path.size() >= 2 && path[1] == ':' && DriveIndex(path[0]) >= 0) {
    drive = DriveIndex(path[0]);
    path.remove_prefix(2);
  }
  where.drive = drive;
  if (drives_.dirs[static_cast<size_t>(drive)].empty()) where.error = dos::kPathNotFound;
  bool rooted = !path.empty() && IsSeparator(path.front());
  if (!rooted && drive == current_drive_) where.parts = current_dir_;
  Apply(where.parts, SplitAny(path));
  where.trailing_separator = !path.empty() && IsSeparator(path.back());
  return where;
}

std::string PathResolver::HostPath(const DosLocation& where) const {
  return HostPath(where, where.parts.size());
}

std::string PathResolver::HostPath(const DosLocation& where, size_t count) const {
  std::string host = drives_.dirs[static_cast<size_t>(where.drive)];
  for (size_t i = 0; i < count && i < where.parts.size(); ++i)
    host = JoinHost(host, MatchDirectoryEntry(host, where.parts[i]));
  return host;
}

std::string PathResolver::FullText(const DosLocation& where) {
  std::string full = std::string(1, static_cast<char>('A' + where.drive)) + ":";
  for (const auto& p : where.parts) full += '\\' + p;
  if (where.parts.empty() || where.trailing_separator) full += '\\';
  // DOS spells its full paths in upper case.
  for (char& c : full)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return full;
}

}  // namespace fc
