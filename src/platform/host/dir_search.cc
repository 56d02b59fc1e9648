#include "platform/host/dir_search.h"

#include <sys/stat.h>

#include "platform/host/attributes.h"
#include "platform/host/paths.h"
#include "platform/wildcard.h"

namespace fc {

HostDirSearch::HostDirSearch(std::string dir, std::string pattern, uint8_t attr_mask, const DriveAccess* access,
                             DirectoryListings* listings)
    : access_(access), listings_(listings), dir_(std::move(dir)), pattern_(std::move(pattern)), mask_(attr_mask) {
  struct stat st;
  if (StatOf(dir_, true, &st) != 0 || !S_ISDIR(st.st_mode)) error_ = dos::kPathNotFound;
}

int HostDirSearch::StatOf(const std::string& path, bool follow, struct stat* st) const {
  if (access_) return access_->Stat(path, follow, st);
  return follow ? stat(path.c_str(), st) : lstat(path.c_str(), st);
}

HostDirSearch::~HostDirSearch() {
  if (stream_) closedir(stream_);
}

bool HostDirSearch::Admit(const std::string& name, DirEntry* entry) {
  std::string host = JoinHost(dir_, name);
  struct stat st;
  if (StatOf(host, true, &st) != 0) {
    // A dangling symbolic link is a name that a create finds taken: it
    // shows as a system entry, so no caller takes its name for free.
    if (StatOf(host, false, &st) != 0) return false;  // vanished
    return Found(name, dos::kAttrSystem, 0, entry);
  }
  // FIFOs, devices and sockets are no DOS files: system entries of no
  // size, never found as plain files, and never opened for their
  // attributes.
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return Found(name, dos::kAttrSystem, 0, entry);
  // The entries of a folder share its file system: ask once per device
  // whether it is vfat, not once per entry of a folder of thousands.
  if (!fat_known_ || st.st_dev != fat_device_) {
    fat_device_ = st.st_dev;
    on_fat_ = IsOnFatFileSystem(host);
    fat_known_ = true;
  }
  uint8_t attrs = HostAttributes(host, st, on_fat_);
  return Found(name, attrs, S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size), entry);
}

bool HostDirSearch::Found(const std::string& name, uint8_t attrs, int64_t size, DirEntry* entry) const {
  uint8_t special = attrs & (dos::kAttrHidden | dos::kAttrSystem | dos::kAttrDirectory);
  if ((special & ~mask_) != 0) return false;
  entry->name = name;
  entry->attributes = attrs;
  entry->size = size;
  return true;
}

// A name without wildcards is looked up directly, so testing for one file
// in a large folder does not read the folder.
DosError HostDirSearch::NextExact(DirEntry* entry) {
  exact_tried_ = true;
  if (pattern_.empty() || pattern_ == "." || pattern_ == "..") return dos::kNoMoreFiles;
  struct stat st;
  if (StatOf(JoinHost(dir_, pattern_), false, &st) == 0) {
    exact_name_ = pattern_;
    if (Wanted(pattern_) && Admit(pattern_, entry)) return dos::kOk;
  }
  if (!listings_) return NextScanned(entry);
  // The other spellings of the name come from the directory's listing,
  // which is read once while the directory stays as it was.
  variants_ = listings_->EqualNames(dir_, pattern_);
  return NextVariant(entry);
}

DosError HostDirSearch::NextVariant(DirEntry* entry) {
  while (next_variant_ < variants_.size()) {
    const std::string& name = variants_[next_variant_++];
    if (name != exact_name_ && Wanted(name) && Admit(name, entry)) return dos::kOk;
  }
  return dos::kNoMoreFiles;
}

DosError HostDirSearch::NextScanned(DirEntry* entry) {
  if (!stream_) {
    stream_ = access_ ? access_->OpenDirectory(dir_) : opendir(dir_.c_str());
    if (!stream_) return dos::kNoMoreFiles;
  }
  while (dirent* e = readdir(stream_)) {
    std::string name = e->d_name;
    if (name == exact_name_ || !MatchesDosPattern(pattern_, name) || !Wanted(name)) continue;
    if (Admit(name, entry)) return dos::kOk;
  }
  return dos::kNoMoreFiles;
}

DosError HostDirSearch::Next(DirEntry* entry) {
  if (error_) return error_;
  if (!HasWildcards(pattern_)) return exact_tried_ ? (listings_ ? NextVariant(entry) : NextScanned(entry)) : NextExact(entry);
  return NextScanned(entry);
}

}  // namespace fc
