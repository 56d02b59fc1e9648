// The host's case-insensitive name lookup, reading each directory at most
// once while nobody changes it.
//
// A name is looked up exactly first (one lstat); only when that misses is
// the directory's listing consulted for a name that differs in case. A
// listing is kept with the directory's identity (device, inode, change
// and modification times) and used again only while the directory still
// has that identity, so an entry that another program made, renamed or
// removed meanwhile (during a wait, say) is seen: the directory is read
// again. A listing read in the same clock tick as the directory's last
// change (both times of this tick) is not kept, since a change later in
// that tick would leave the times as they were. The run's own creates, renames and deletes drop the
// listing of their directory.
#pragma once

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "platform/host_drive_access.h"

namespace fc {

class DirectoryListings {
 public:
  explicit DirectoryListings(const DriveAccess& access) : access_(access) {}

  // The name of the entry in host directory `dir` that `name` means:
  // `name` itself when it exists, else the first entry in byte order that
  // equals it ignoring ASCII case, else `name` unchanged.
  std::string Match(const std::string& dir, const std::string& name);

  // Every entry of `dir` that equals `name` ignoring ASCII case, in byte
  // order.
  std::vector<std::string> EqualNames(const std::string& dir, const std::string& name);

  // The run changed an entry of `dir`.
  void Changed(const std::string& dir) { listings_.erase(dir); }

 private:
  struct Listing {
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec mtime {};
    struct timespec ctime {};
    std::multimap<std::string, std::string> by_upper;  // upper-case name -> names, in byte order
  };
  // The current listing of `dir`, read when the kept one is stale; nullptr
  // when the directory cannot be read.
  const Listing* Current(const std::string& dir);

  const DriveAccess& access_;
  std::map<std::string, Listing> listings_;
  Listing fresh_;  // a listing read but not kept
};

}  // namespace fc
