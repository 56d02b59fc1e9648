// The calls that open, create, link, rename and delete names on the
// drives, kept inside them as the confinement in force asks
// (host/confinement.h): plain calls where the kernel confines the
// process, openat2 beneath the drive's root directory where it cannot,
// the program's own check of each directory where neither exists.
// Looking at a name (Stat) goes the same way, so that a run sees the
// entries it opens; a file's attributes are read by its path.
//
// Where the kernel confines the process or openat2 is there, each
// directory the run names is opened once (O_PATH, beneath its drive's
// root under kBeneath) and kept for the run: a name in it is looked at,
// opened, made, renamed or deleted from that handle in one call, and
// its path is not walked again. The handles are trusted while the run
// goes on without a pause: after one (a wait for a file another program
// holds, a question on the console) every directory is opened by its
// path again, so that one swapped for something else meanwhile is seen
// as what it is now.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <map>
#include <optional>
#include <string>

#include "platform/dos_path.h"
#include "platform/host/confinement.h"
#include "platform/host/paths.h"

namespace fc {

class DriveAccess {
 public:
  // Opens each drive's root directory once, for kBeneath. With
  // `read_only` every call that would change a drive is refused (EACCES).
  DriveAccess(const DriveMap& drives, Confinement mode, bool read_only = false);
  ~DriveAccess();
  DriveAccess(const DriveAccess&) = delete;
  DriveAccess& operator=(const DriveAccess&) = delete;

  Confinement mode() const { return mode_; }
  // Goes up by one each time the kept directories are let go after a
  // pause: what was learned of the drives' names before is stale.
  uint64_t generation() const { return generation_; }
  // Lets every kept directory go when the run has paused since the last
  // call (called by each call that uses one, and by whoever keeps what
  // it learned of the names).
  void ForgetAfterPause() const;

  // As open(2) on a host path of a drive: a descriptor, or -1 with errno
  // set; EACCES for a path that leads out of its drive.
  int Open(const std::string& path, int flags, mode_t perms = 0) const;
  // As stat(2) (`follow`) or lstat(2): 0, or -1 with errno set.
  int Stat(const std::string& path, bool follow, struct stat* st) const;
  // The directory `path` opened for reading its entries: a descriptor,
  // or -1 with errno set.
  int OpenDirectory(const std::string& path) const;
  // Whether `path` is a directory (a link to one included), which the run
  // keeps from now on where it keeps directories.
  bool IsDirectory(const std::string& path) const;
  // As stat(2) on a directory, the one the run keeps where it keeps one.
  int StatDirectory(const std::string& path, struct stat* st) const;
  // A descriptor of directory `path` of the caller's own, to look at the
  // entries in it by name (fstatat, StoredAttributesAt) however long it
  // needs them; -1 where names are reached by path only (kChecked), or
  // with errno set. The caller closes it.
  int OwnDirectoryHandle(const std::string& path) const;
  // As StoredAttributes for the entry `name` of the directory open as
  // `dir_fd` (from OwnDirectoryHandle), whose path is `path`.
  std::optional<uint8_t> StoredAttributesAt(int dir_fd, const char* name, const std::string& path,
                                            bool on_fat) const;
  // The attribute byte stored for the entry `path` (host/attributes.h),
  // its extended attribute read from its directory's handle where the
  // kernel can.
  std::optional<uint8_t> StoredAttributes(const std::string& path, bool on_fat) const;
  // Whether the file system of `path`, whose device `dev` is, is vfat;
  // asked of the host once per device.
  bool OnFat(const std::string& path, dev_t dev) const;
  // As unlink(2), link(2), renameat2(2) with RENAME_NOREPLACE and
  // rename(2): 0, or -1 with errno set.
  int Unlink(const std::string& path) const;
  int Link(const std::string& from, const std::string& to) const;
  int RenameNoReplace(const std::string& from, const std::string& to) const;
  int Rename(const std::string& from, const std::string& to) const;

 private:
  struct Place {
    int dir_fd;        // the directory the name is in (AT_FDCWD: name is the whole path)
    std::string name;  // the last component, or the whole path
  };
  // The drive that holds `path`: its number, or -1.
  int DriveOf(const std::string& path) const;
  // `path` below drive `drive`'s root, "." for the root itself.
  std::string Below(int drive, const std::string& path) const;
  // Where the last component of `path` lives, opened as the mode asks;
  // false with errno set when its directory leads out of the drive.
  bool PlaceOf(const std::string& path, Place* place) const;
  // A call on two names (link, rename), each placed as PlaceOf places it.
  template <typename Op>
  int OnBoth(const std::string& from, const std::string& to, Op op) const;
  // kChecked: whether `path`, its links resolved, lies inside its drive
  // (true when it does not exist).
  bool ResolvesInside(const std::string& path) const;
  // kKernel: whether `path`, its links resolved, lies inside some drive
  // (true when it does not exist).
  bool ResolvesIntoADrive(const std::string& path) const;
  // kChecked: whether the directory that holds `path` (a drive's root:
  // the root itself) lies inside the drive.
  bool DirectoryInside(const std::string& path) const;
  int Openat2(int drive, const std::string& rel, int flags, mode_t perms) const;
  // The kept handle of directory `dir` (opened now when it is not kept
  // yet), or -1 with errno set; kChecked keeps none.
  int Directory(const std::string& dir) const;

  Confinement mode_;
  bool read_only_;
  DriveMap drives_;
  std::array<int, kDriveCount> roots_;  // kBeneath: each drive's root directory, or -1
  mutable std::map<std::string, int> dirs_;  // the directories opened so far, by host path
  mutable std::map<dev_t, bool> fat_;         // whether each device seen is vfat
  mutable int64_t last_call_ns_ = 0;          // when a kept directory was last asked for (monotonic)
  mutable uint64_t generation_ = 0;
  mutable bool no_getxattrat_ = false;        // the kernel has no getxattrat
};

}  // namespace fc
