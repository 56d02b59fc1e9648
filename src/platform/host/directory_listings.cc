#include "platform/host/directory_listings.h"

#include <sys/inotify.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "platform/ascii.h"
#include "platform/host/directory_stream.h"
#include "platform/host/paths.h"

namespace fc {
namespace {

// Two clock ticks of the coarse clock that stamps directory changes, with
// room for the difference between the coarse and the fine clock.
constexpr int64_t kRacyNs = 20'000'000;

int64_t Ns(const struct timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The size from which a directory is read under a watch: some hundreds
// of entries on every local file system (ext4 gives a small directory
// 4 KiB, tmpfs counts 20 bytes an entry, btrfs twice the names' bytes).
constexpr off_t kWatchFromBytes = 16 * 1024;

// What a listing has to know of its directory's entries.
constexpr uint32_t kWatched = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

// File systems whose every change passes through this kernel, so that a
// watch sees another program's change as surely as the run's own. A
// network or FUSE file system (and an overlay, whose layers can be
// changed beneath it) is not among them.
bool LocalFileSystem(int fd) {
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0x01021994:  // tmpfs
    case 0xF2F52010:  // f2fs
    case 0x4d44:      // vfat
    case 0x2011BAB0:  // exfat
      return true;
    default:
      return false;
  }
}

void TakeIdentity(const struct stat& st, dev_t* dev, ino_t* ino, struct timespec* mtime, struct timespec* ctime) {
  *dev = st.st_dev;
  *ino = st.st_ino;
  *mtime = st.st_mtim;
  *ctime = st.st_ctim;
}

}  // namespace

DirectoryListings::~DirectoryListings() {
  if (inotify_ >= 0) close(inotify_);
}

void DirectoryListings::Drop(const std::string& dir) {
  listings_.erase(dir);
  for (Reading* read : reads_)
    if (read->dir_ == dir) read->spoiled_ = true;
}

int DirectoryListings::Watch(int dir_fd, const std::string& dir) {
  if (inotify_ == -2 || !LocalFileSystem(dir_fd)) return -1;
  if (inotify_ == -1) {
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0) {
      inotify_ = -2;
      return -1;
    }
  }
  // The watch is of the directory just opened, not of whatever the path
  // names by the time it is asked.
  const std::string opened = "/proc/self/fd/" + std::to_string(dir_fd);
  const int watch = inotify_add_watch(inotify_, opened.c_str(), kWatched | IN_ONLYDIR);
  if (watch < 0) return -1;
  auto [at, added] = watched_.emplace(watch, dir);
  if (!added && at->second != dir) return -1;  // one directory under two names: the other one keeps it
  return watch;
}

void DirectoryListings::TakeEvents(std::vector<const OwnChange*>* expected) {
  if (inotify_ < 0) return;
  alignas(struct inotify_event) char buffer[16 * 1024];
  for (ssize_t n; (n = read(inotify_, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + n;) {
      const auto* e = reinterpret_cast<const struct inotify_event*>(at);
      at += sizeof(struct inotify_event) + e->len;
      if (e->mask & IN_Q_OVERFLOW) {
        for (const auto& [watch, dir] : watched_) Drop(dir);
        continue;
      }
      auto w = watched_.find(e->wd);
      if (w == watched_.end()) continue;
      const std::string dir = w->second;
      if (e->mask & IN_IGNORED) {
        Drop(dir);
        watched_.erase(w);
        continue;
      }
      const std::string name = e->len ? std::string(e->name) : std::string();
      const bool made = e->mask & (IN_CREATE | IN_MOVED_TO);
      const bool removed = e->mask & (IN_DELETE | IN_MOVED_FROM);
      bool own = false;
      for (size_t i = 0; expected && i < expected->size() && !own; ++i) {
        const OwnChange& c = *(*expected)[i];
        if (c.dir == dir && c.name == name && (c.made ? made : removed)) {
          expected->erase(expected->begin() + static_cast<std::ptrdiff_t>(i));
          own = true;
        }
      }
      if (!own) Drop(dir);
    }
  }
}

void DirectoryListings::Listing::Add(std::string_view name) {
  if (large)
    hashes.Add(name);
  else
    names.Add(name);
}

DirectoryListings::Reading::Reading(DirectoryListings* owner, std::string dir, int fd, bool feeds)
    : owner_(owner), dir_(std::move(dir)), stream_(fd), feeds_(feeds), open_failure_(fd < 0 ? errno : 0) {
  clock_gettime(CLOCK_REALTIME, &started_);
  owner_->reads_.push_back(this);
}

DirectoryListings::Reading::~Reading() {
  auto& reads = owner_->reads_;
  for (size_t i = 0; i < reads.size(); ++i)
    if (reads[i] == this) reads.erase(reads.begin() + static_cast<std::ptrdiff_t>(i));
}

const char* DirectoryListings::Reading::Next() {
  const char* name = stream_.Next();
  if (!feeds_ || done_) return name;
  if (name) {
    listing_.Add(name);
  } else {
    done_ = true;
    listing_.hashes.Seal();
    if (stream_.is_open() && !spoiled_) owner_->Finished(this);
  }
  return name;
}

bool DirectoryListings::StillTrue(const Listing& l, const struct stat& st) {
  return l.dev == st.st_dev && l.ino == st.st_ino && SameTime(l.mtime, st.st_mtim) && SameTime(l.ctime, st.st_ctim);
}

std::unique_ptr<DirectoryListings::Reading> DirectoryListings::StartReading(const std::string& dir,
                                                                            const struct stat& before, bool feeds) {
  std::unique_ptr<Reading> read(new Reading(this, dir, access_.OpenDirectory(dir), feeds));
  if (!feeds || !read->stream_.is_open()) return read;
  // Stamped before it is read: a change in between shows as new times.
  struct stat st = before;
  Listing& listing = read->listing_;
  listing.large = st.st_size >= kWatchFromBytes;
  // Watched first, then stamped and read: a change after the stamp is an
  // event, one before it is in the listing. Only a large directory is
  // worth a watch: reading a small one again costs less than the inotify
  // instance, whose close alone takes the kernel milliseconds.
  listing.watch = listing.large ? Watch(read->stream_.fd(), dir) : -1;
  if (listing.watch >= 0 && fstat(read->stream_.fd(), &st) != 0) read->spoiled_ = true;
  TakeIdentity(st, &listing.dev, &listing.ino, &listing.mtime, &listing.ctime);
  if (listing.large)
    listing.hashes.Reserve(static_cast<size_t>(st.st_size) / 32);
  else
    listing.names.Reserve(static_cast<size_t>(st.st_size) / 32);
  return read;
}

void DirectoryListings::Finished(Reading* read) {
  const Listing& l = read->listing_;
  // A change later in the tick of the last one sets both times to what
  // they are now only when both are of this tick already; a watch sees it.
  const struct timespec& now = read->started_;
  const bool racy = Ns(now) - Ns(l.mtime) < kRacyNs && Ns(now) - Ns(l.ctime) < kRacyNs;
  if (l.watch < 0 && racy) return;
  listings_[read->dir_] = std::move(read->listing_);
  read->kept_ = true;
}

// A stamp taken before the read is as good as one taken at its start: a
// change in between shows as new times.
std::unique_ptr<DirectoryListings::Reading> DirectoryListings::Read(const std::string& dir, const struct stat& st) {
  TakeEvents(nullptr);
  auto kept = listings_.find(dir);
  return StartReading(dir, st, kept == listings_.end() || !StillTrue(kept->second, st));
}

const DirectoryListings::Listing* DirectoryListings::Current(const std::string& dir) {
  TakeEvents(nullptr);
  struct stat st;
  if (access_.StatDirectory(dir, &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  auto kept = listings_.find(dir);
  if (kept != listings_.end()) {
    if (StillTrue(kept->second, st)) return &kept->second;
    listings_.erase(kept);
  }
  std::unique_ptr<Reading> read = StartReading(dir, st, true);
  if (!read->stream_.is_open()) return nullptr;
  while (read->Next()) {
  }
  if (read->kept_) return &listings_[dir];
  fresh_ = std::move(read->listing_);
  return &fresh_;
}

// The times the run's change left are taken before the events are: an
// event of anyone else's change up to then is among them.
void DirectoryListings::Changed(const std::vector<OwnChange>& changes) {
  std::map<std::string, struct stat> after;
  std::vector<const OwnChange*> expected;
  for (const OwnChange& c : changes) {
    for (Reading* read : reads_)
      if (read->dir_ == c.dir) read->spoiled_ = true;  // the change may be read or not
    auto kept = listings_.find(c.dir);
    if (kept == listings_.end()) continue;
    struct stat st;
    if (kept->second.watch < 0 || access_.StatDirectory(c.dir, &st) != 0 || st.st_dev != kept->second.dev ||
        st.st_ino != kept->second.ino) {
      Drop(c.dir);
      continue;
    }
    after.emplace(c.dir, st);
    expected.push_back(&c);
  }
  if (expected.empty()) return;
  TakeEvents(&expected);
  for (const OwnChange* missing : expected) Drop(missing->dir);  // no event of it: not sure what happened
  for (const OwnChange& c : changes) {
    auto kept = listings_.find(c.dir);
    if (kept == listings_.end() || !after.count(c.dir)) continue;
    // A name made is one more hash; a name kept in full is never there twice.
    if (kept->second.large && !c.made) kept->second.hashes.Remove(c.name);
    if (!kept->second.large) kept->second.names.Remove(c.name);
    if (c.made) kept->second.Add(c.name);
  }
  for (const auto& [dir, st] : after) {
    auto kept = listings_.find(dir);
    if (kept == listings_.end()) continue;
    Listing& l = kept->second;
    TakeIdentity(st, &l.dev, &l.ino, &l.mtime, &l.ctime);
  }
}

std::vector<std::string> DirectoryListings::EqualNames(const std::string& dir, const std::string& name) {
  const Listing* listing = Current(dir);
  if (!listing) return {};
  if (!listing->large) return listing->names.EqualNames(name);
  if (!listing->hashes.MayHold(name)) return {};
  return ReadEqualNames(dir, name);
}

std::vector<std::string> DirectoryListings::ReadEqualNames(const std::string& dir, const std::string& name) {
  std::vector<std::string> names;
  DirectoryStream d(access_.OpenDirectory(dir));
  while (const char* entry = d.Next())
    if (EqualsIgnoringAsciiCase(entry, name)) names.emplace_back(entry);
  std::sort(names.begin(), names.end());
  return names;
}

std::string DirectoryListings::Match(const std::string& dir, const std::string& name, Looked* looked) {
  struct stat st;
  if (access_.Stat(JoinHost(dir, name), false, &st) == 0) {
    if (looked) *looked = Looked{Looked::kThere, st};
    return name;
  }
  const int err = errno;
  std::vector<std::string> names = EqualNames(dir, name);
  if (looked) *looked = Looked{names.empty() && err == ENOENT ? Looked::kMissing : Looked::kUnknown, {}};
  return names.empty() ? name : names.front();
}

}  // namespace fc
