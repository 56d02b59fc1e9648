#include "platform/host_directory_listings.h"

#include <time.h>

#include <algorithm>

#include "platform/ascii.h"
#include "platform/host_paths.h"

namespace fc {
namespace {

// Two clock ticks of the coarse clock that stamps directory changes, with
// room for the difference between the coarse and the fine clock.
constexpr int64_t kRacyNs = 20'000'000;

int64_t Ns(const struct timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::string Upper(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

}  // namespace

const DirectoryListings::Listing* DirectoryListings::Current(const std::string& dir) {
  struct stat st;
  if (access_.Stat(dir, true, &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  auto kept = listings_.find(dir);
  if (kept != listings_.end()) {
    const Listing& l = kept->second;
    if (l.dev == st.st_dev && l.ino == st.st_ino && SameTime(l.mtime, st.st_mtim) && SameTime(l.ctime, st.st_ctim))
      return &l;
    listings_.erase(kept);
  }
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  DIR* d = access_.OpenDirectory(dir);
  if (!d) return nullptr;
  Listing listing;
  listing.dev = st.st_dev;
  listing.ino = st.st_ino;
  listing.mtime = st.st_mtim;
  listing.ctime = st.st_ctim;
  while (dirent* e = readdir(d)) listing.by_upper.emplace(Upper(e->d_name), e->d_name);
  closedir(d);
  // A change later in the tick of the last one sets both times to what
  // they are now only when both are of this tick already.
  const bool racy = Ns(now) - Ns(st.st_mtim) < kRacyNs && Ns(now) - Ns(st.st_ctim) < kRacyNs;
  if (racy) {
    fresh_ = std::move(listing);
    return &fresh_;
  }
  return &(listings_[dir] = std::move(listing));
}

std::vector<std::string> DirectoryListings::EqualNames(const std::string& dir, const std::string& name) {
  std::vector<std::string> names;
  const Listing* listing = Current(dir);
  if (!listing) return names;
  auto [from, to] = listing->by_upper.equal_range(Upper(name));
  for (auto it = from; it != to; ++it) names.push_back(it->second);
  std::sort(names.begin(), names.end());
  return names;
}

std::string DirectoryListings::Match(const std::string& dir, const std::string& name) {
  struct stat st;
  if (access_.Stat(JoinHost(dir, name), false, &st) == 0) return name;
  std::vector<std::string> names = EqualNames(dir, name);
  return names.empty() ? name : names.front();
}

}  // namespace fc
