// DOS paths taken apart by their names alone, without a disk. Both file
// systems, the host's and the in-memory one, read every path through
// ResolveDosPath, so they agree on what a path names.
//
// "X:\A\B" is on drive X (a letter in either case), "\A\B" on the current
// drive, "A\B" below the current directory on the current drive and below
// the root on any other. "\" and "/" both separate; "." stays where it is
// and ".." climbs one level, never above the drive's root.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fc {

inline constexpr int kDriveCount = 26;  // A: to Z:
inline constexpr std::string_view kDosSeparators = "\\/";

// A path as DOS reads it, an ASCIIZ string: up to its first NUL. Every
// file system reads its paths through this, so none sees a name behind a
// NUL that another does not.
inline std::string_view UpToFirstNul(std::string_view path) { return path.substr(0, path.find('\0')); }

// The drive number of a letter in either case (0 = A), or -1.
int DriveNumber(char letter);
inline char DriveLetter(int drive) { return static_cast<char>('A' + drive); }

// The non-empty components of `text` between any of the `separators`.
std::vector<std::string> SplitComponents(std::string_view text, std::string_view separators);

// Walks from `dir` through the components of `path`: "." stays, ".."
// climbs one level and stops at the root (an empty dir), any other name
// descends into it.
void Descend(std::vector<std::string>& dir, std::string_view path, std::string_view separators);

struct DosPath {
  int drive = 0;                   // 0 = A
  std::vector<std::string> parts;  // the components below the drive's root, as spelled
  bool trailing_separator = false;
};

// Where `path` leads from the current drive and directory. The path ends
// at its first NUL (UpToFirstNul).
DosPath ResolveDosPath(std::string_view path, int current_drive, const std::vector<std::string>& current_dir);

// The full path as DOS spells it, in upper case: "D:\ZFAX\INFAX", the root
// "D:\", a trailing separator kept ("D:\ZFAX\").
std::string DosFullPathText(const DosPath& where);

// The name a directory search looks for, taken off `where`, which is then
// the directory to search: the last component, or nothing when the path
// ends in a separator or at the root.
std::string TakeSearchName(DosPath& where);

}  // namespace fc
