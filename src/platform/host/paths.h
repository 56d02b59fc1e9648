// Drive letters on host directories, and DOS paths turned into host paths.
//
// FAXCRIER_DRIVES maps letters to host directories ("C=/srv/fido/c;D=/srv/fax").
// The current drive is the mapped drive whose directory holds the host's
// current directory (the deepest one wins), otherwise the first mapped
// drive in letter order, at its root. No path resolves outside the mapped
// drives: ".." stops at a drive's root, and with no drive mapped at all
// every path is "path not found" (the current drive is then C:, unmapped).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_terms.h"
#include "platform/dos_path.h"

namespace fc {

struct DriveMap {
  std::array<std::string, kDriveCount> dirs;  // host directory per letter A-Z; empty: unmapped
  const std::string& Of(char letter) const;
  bool Empty() const;
};

// What is wrong with a FAXCRIER_DRIVES value, as one line for the user;
// empty when it maps at least one drive and every entry is one letter A-Z,
// '=' and an absolute path of an existing directory, no letter twice.
// Entries are split by ';'; empty entries and blanks before an entry are
// passed over.
std::string DriveMapProblem(std::string_view text);

// The map of a value that DriveMapProblem accepts: letters in either case,
// host directories without a trailing '/' and with symbolic links resolved
// (the host's current directory has none). Tests may give directories
// that do not exist; relative ones are taken against `cwd`, and malformed
// entries are passed over.
DriveMap ParseDriveMap(std::string_view text, const std::string& cwd);

// A DOS path resolved as far as names go, without touching the disk, and
// whether its drive is mapped and DOS finds anything by its names.
struct DosLocation : DosPath {
  DosError error = dos::kOk;  // 3 for an unmapped drive; 2 or 3 for a name DOS reads as none
  std::string unread_name;    // that name (a file's: 2, a directory's: 3)
  bool too_long = false;      // longer than DOS takes a path (platform/dos_name.h): 3
};

// The name of the entry in host directory `dir` that `name` means: `name`
// itself when it exists, else the first entry in byte order that equals it
// ignoring ASCII case, else `name` unchanged.
std::string MatchDirectoryEntry(const std::string& dir, const std::string& name);

class PathResolver {
 public:
  PathResolver(DriveMap drives, const std::string& host_cwd);

  // The path resolved against the current drive and directory
  // (ResolveDosPath), each name read as DOS reads it (DosReadName); no
  // disk access. An unmapped drive gives error 3 with the drive and
  // components still filled in; a name DOS finds nothing by gives 2 (the
  // file's) or 3 (a directory's) and unread_name, a path longer than DOS
  // takes one 3 and too_long.
  DosLocation Locate(std::string_view dos_path) const;

  // The host path of a path on a mapped drive, each component matched
  // without regard to ASCII case by `match` (exact name first, else the
  // first equal one in byte order); components that match nothing keep
  // their spelling.
  using Matcher = std::function<std::string(const std::string& dir, const std::string& name)>;
  std::string HostPath(const DosPath& where, const Matcher& match = MatchDirectoryEntry) const;

  int current_drive() const { return current_drive_; }
  const std::vector<std::string>& current_dir() const { return current_dir_; }
  const DriveMap& drives() const { return drives_; }

 private:
  DriveMap drives_;
  int current_drive_ = 2;  // C:, unmapped, when no drive is mapped at all
  std::vector<std::string> current_dir_;  // below the current drive's root
};


// Joins a host directory and a name with one '/'.
std::string JoinHost(const std::string& dir, const std::string& name);

}  // namespace fc
