// Drive letters on host directories, and DOS paths turned into host paths.
//
// FAXCRIER_DRIVES maps letters to host directories ("C=/srv/fido/c;D=/srv/fax").
// The current drive is the mapped drive whose directory holds the host's
// current directory (the deepest one wins); without one, rooted paths
// start at the host root and full paths are host paths.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"

namespace fc {

struct DriveMap {
  std::array<std::string, 26> dirs;  // host directory per letter A-Z; empty: unmapped
  const std::string& Of(char letter) const;
};

// Parses "C=/srv/fido/c;D=/srv/fax": entries split by ';', letters in either
// case, host directories made absolute (against `cwd`) and without a
// trailing '/'. Malformed entries are skipped.
DriveMap ParseDriveMap(std::string_view text, const std::string& cwd);

// A DOS path resolved as far as names go, without touching the disk.
struct DosLocation {
  DosError error = dos::kOk;  // 3 for an unmapped drive
  int drive = -1;             // 0 = A; -1: a host path from "/"
  std::vector<std::string> parts;  // components below the drive root (or "/")
  bool trailing_separator = false;
};

class PathResolver {
 public:
  PathResolver(DriveMap drives, const std::string& host_cwd);

  // Drive, "." and "..", current drive and directory; no disk access.
  DosLocation Locate(std::string_view dos_path) const;

  // The host path of a location, each component matched without regard
  // to ASCII case (exact name first, else the first equal one in byte
  // order); components that match nothing keep their spelling.
  std::string HostPath(const DosLocation& where) const;
  std::string HostPath(const DosLocation& where, size_t component_count) const;

  // The DOS full path in upper case ("D:\ZFAX\") or, without a drive
  // letter, the host path.
  static std::string FullText(const DosLocation& where);

  int current_drive() const { return current_drive_; }
  const std::vector<std::string>& current_dir() const { return current_dir_; }

 private:
  std::string RootOf(int drive) const;

  DriveMap drives_;
  int current_drive_ = -1;
  std::vector<std::string> current_dir_;  // below the current drive's root, or below "/"
};

// The name of the entry in host directory `dir` that `name` means: `name`
// itself when it exists, else the first entry in byte order that equals it
// ignoring ASCII case, else `name` unchanged.
std::string MatchDirectoryEntry(const std::string& dir, const std::string& name);

// Joins a host directory and a name with one '/'.
std::string JoinHost(const std::string& dir, const std::string& name);

}  // namespace fc
