#include "platform/host/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/ascii.h"
#include "platform/dos_name.h"
#include "platform/host/errors.h"

namespace fc {
namespace {

// Host paths separate at '/' only: a '\\' is part of a host name.
constexpr std::string_view kHostSeparator = "/";

std::string Normalized(const std::string& dir, const std::string& cwd) {
  std::vector<std::string> stack;
  if (dir.empty() || dir[0] != '/') Descend(stack, cwd, kHostSeparator);
  Descend(stack, dir, kHostSeparator);
  std::string out;
  for (const auto& p : stack) out += "/" + p;
  return out.empty() ? "/" : out;
}

// True when `dir` is `path` or a directory above it; *rest gets the
// components below it.
bool Holds(const std::string& dir, const std::string& path, std::vector<std::string>* rest) {
  if (dir == "/") {
    *rest = SplitComponents(path, kHostSeparator);
    return true;
  }
  if (path.compare(0, dir.size(), dir) != 0) return false;
  if (path.size() > dir.size() && path[dir.size()] != '/') return false;
  *rest = SplitComponents(std::string_view(path).substr(dir.size()), kHostSeparator);
  return true;
}

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

}  // namespace

const std::string& DriveMap::Of(char letter) const {
  static const std::string kNone;
  int i = DriveNumber(letter);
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
  if (letter.size() != 1 || DriveNumber(letter[0]) < 0)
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
  std::array<bool, kDriveCount> seen{};
  for (std::string_view entry : entries) {
    if (std::string problem = EntryProblem(entry); !problem.empty()) return "FAXCRIER_DRIVES: " + problem;
    size_t drive = static_cast<size_t>(DriveNumber(entry[0]));
    if (seen[drive])
      return "FAXCRIER_DRIVES maps drive " + std::string(1, DriveLetter(static_cast<int>(drive))) + ": twice";
    seen[drive] = true;
  }
  return "";
}

DriveMap ParseDriveMap(std::string_view text, const std::string& cwd) {
  DriveMap map;
  for (std::string_view entry : DriveEntries(text)) {
    if (entry.size() < 3 || entry[1] != '=' || DriveNumber(entry[0]) < 0) continue;
    std::string dir = Normalized(std::string(entry.substr(2)), cwd);
    // The current directory comes from getcwd(), which has no symbolic links.
    if (char* real = realpath(dir.c_str(), nullptr)) {
      dir = real;
      free(real);
    }
    map.dirs[static_cast<size_t>(DriveNumber(entry[0]))] = dir;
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
    if (!EqualsIgnoringAsciiCase(candidate, name)) continue;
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
  for (int i = 0; i < kDriveCount; ++i) {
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

// Each name is read as DOS reads it (platform/dos_name.h): "FAX00012 .FAX"
// is FAX00012.FAX, and "FAX00012.FAX." names nothing, as on DOS.
DosLocation PathResolver::Locate(std::string_view path) const {
  DosLocation where;
  static_cast<DosPath&>(where) = ResolveDosPath(path, current_drive_, current_dir_);
  if (drives_.dirs[static_cast<size_t>(where.drive)].empty()) where.error = dos::kPathNotFound;
  for (size_t i = 0; i < where.parts.size(); ++i) {
    std::optional<std::string> read = DosReadName(where.parts[i]);
    if (read) {
      where.parts[i] = std::move(*read);
      continue;
    }
    if (where.error) continue;
    bool file = i + 1 == where.parts.size() && !where.trailing_separator;
    where.error = file ? dos::kFileNotFound : dos::kPathNotFound;
    where.unread_name = where.parts[i];
  }
  if (!where.error && !DosTakesPath(where)) {
    where.error = dos::kPathNotFound;
    where.too_long = true;
  }
  return where;
}

std::string PathResolver::HostPath(const DosPath& where, const Matcher& match) const {
  std::string host = drives_.dirs[static_cast<size_t>(where.drive)];
  for (const std::string& part : where.parts) host = JoinHost(host, match(host, part));
  return host;
}

}  // namespace fc
