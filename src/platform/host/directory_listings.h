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
// that tick would leave the times as they were.
//
// The run's own creates, renames and deletes change the times too, and
// the times alone cannot tell whether someone else changed the directory
// in the same moment. So, on a local file system (where every change
// passes through this kernel), a large directory's listing (16 KiB of
// directory or more: some hundreds of entries) is read under an inotify watch
// of its directory: the run's own change is written into the listing in
// place, with the times it left, only when the events since the listing
// was read are exactly the run's own; any other event, a lost event or no
// watch at all (a network file system, no inotify left) drops the listing,
// and the next lookup reads the directory again.
//
// A large directory's listing keeps no names, only their hashes
// (host/name_hashes.h): a name whose hash is not among them is in no
// spelling there, and only for one whose hash is, is the directory read
// for the spellings. A search over the whole directory builds the listing
// as it reads, so that the look-ups after it do not read it once more.
#pragma once

#include <sys/stat.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/directory_stream.h"
#include "platform/host/drive_access.h"
#include "platform/host/name_hashes.h"
#include "platform/host/name_table.h"

namespace fc {

class DirectoryListings {
 public:
  explicit DirectoryListings(const DriveAccess& access) : access_(access) {}
  ~DirectoryListings();
  DirectoryListings(const DirectoryListings&) = delete;
  DirectoryListings& operator=(const DirectoryListings&) = delete;

  // What a match saw of the entry it gave: its lstat(2) when it looked at
  // it, or that no entry of any spelling was there.
  struct Looked {
    enum Kind { kUnknown, kThere, kMissing } kind = kUnknown;
    struct stat st {};  // kThere: the entry as lstat(2) gives it
  };
  // The name of the entry in host directory `dir` that `name` means:
  // `name` itself when it exists, else the first entry in byte order that
  // equals it ignoring ASCII case, else `name` unchanged; `looked`, when
  // given, gets what was seen of it on the way.
  std::string Match(const std::string& dir, const std::string& name, Looked* looked = nullptr);

  // Every entry of `dir` that equals `name` ignoring ASCII case, in byte
  // order.
  std::vector<std::string> EqualNames(const std::string& dir, const std::string& name);

  // One entry the run made (or took away) in host directory `dir`.
  struct OwnChange {
    std::string dir;
    std::string name;
    bool made = false;
  };
  // The run has made these changes, all of them, just now.
  void Changed(const std::vector<OwnChange>& changes);
  // The run may have changed entries of `dir`, it cannot say which.
  void MayHaveChanged(const std::string& dir) { Drop(dir); }

 private:
  struct Listing {
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec mtime {};
    struct timespec ctime {};
    int watch = -1;      // the inotify watch of the directory, -1 for none
    bool large = false;  // names as `hashes` only, not in `names`
    NameTable names;
    NameHashes hashes;
    void Add(std::string_view name);
  };

 public:
  // A directory's names read one by one for a search; read to the end,
  // they are the directory's listing, unless a current one is kept, so
  // that the look-ups after the search do not read the directory again.
  class Reading {
   public:
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
    // The next name, nullptr at the end (or where the directory cannot be
    // read); its kind as getdents64 tells it.
    const char* Next();
    unsigned char type() const { return stream_.type(); }
    bool is_open() const { return stream_.is_open(); }
    // The errno of the open or read that failed; 0 when none did.
    int failure() const { return stream_.is_open() ? stream_.failure() : open_failure_; }

   private:
    friend class DirectoryListings;
    Reading(DirectoryListings* owner, std::string dir, int fd, bool feeds);
    DirectoryListings* owner_;
    std::string dir_;
    DirectoryStream stream_;
    bool feeds_;          // builds the listing as it goes
    bool spoiled_ = false;  // the directory changed meanwhile: the names are not kept
    bool done_ = false;
    bool kept_ = false;
    int open_failure_ = 0;
    struct timespec started_ {};
    Listing listing_;
  };
  // The names of `dir`, which stat(2) gave as `seen` a moment ago, for a
  // search.
  std::unique_ptr<Reading> Read(const std::string& dir, const struct stat& seen);

 private:
  // The current listing of `dir`, read when the kept one is stale; nullptr
  // when the directory cannot be read.
  const Listing* Current(const std::string& dir);
  // Whether `kept` is the listing of the directory stat(2) gives as `st`.
  static bool StillTrue(const Listing& kept, const struct stat& st);
  // A read of `dir`, which stat(2) gave as `before`, that builds its
  // listing (`feeds`) under a watch where one can be had.
  std::unique_ptr<Reading> StartReading(const std::string& dir, const struct stat& before, bool feeds);
  // A read that built a listing has reached the end: kept, unless racy.
  void Finished(Reading* read);
  // The entries of large directory `dir` equal to `name`, read from it.
  std::vector<std::string> ReadEqualNames(const std::string& dir, const std::string& name);
  // A watch of the open directory, or -1.
  int Watch(int dir_fd, const std::string& dir);
  // Takes the events queued since the last look: a run's own change in
  // `expected` is crossed off; any other event drops its listing.
  void TakeEvents(std::vector<const OwnChange*>* expected);
  void Drop(const std::string& dir);

  const DriveAccess& access_;
  std::map<std::string, Listing> listings_;
  std::map<int, std::string> watched_;  // watch -> the directory whose listing it keeps true
  std::vector<Reading*> reads_;         // reads in progress
  int inotify_ = -1;                    // -2 once inotify proved unavailable
  Listing fresh_;                       // a listing read but not kept
};

}  // namespace fc
