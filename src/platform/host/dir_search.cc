#include "platform/host/dir_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/attributes.h"
#include "platform/host/errors.h"
#include "platform/host/paths.h"
#include "platform/wildcard.h"

namespace fc {

HostDirSearch::HostDirSearch(std::string dir, std::string pattern, uint8_t attr_mask, const DriveAccess* access,
                             DirectoryListings* listings)
    : access_(access),
      listings_(listings),
      dir_(std::move(dir)),
      pattern_(std::move(pattern)),
      mask_(attr_mask) {
  struct stat st;
  if (access_->StatDirectory(dir_, &st) != 0) {
    error_ = LookItselfFailed(errno) ? Failed(errno) : dos::kPathNotFound;
  } else if (!S_ISDIR(st.st_mode)) {
    error_ = dos::kPathNotFound;
  } else {
    seen_ = st;
    device_ = st.st_dev;
    device_known_ = true;
  }
}

DosError HostDirSearch::Failed(int err) {
  error_ = DosErrorFromErrno(err, HostCall::kPath, dir_);
  detail_ = HostErrorText(err);
  return error_;
}

HostDirSearch::~HostDirSearch() {
  if (handle_ >= 0) close(handle_);
}

bool HostDirSearch::OnFat(const std::string& host, dev_t dev) {
  if (dev != DirectoryDevice()) return access_->OnFat(host, dev);
  if (!fat_known_) on_fat_ = access_->OnFat(dir_, dev);
  fat_known_ = true;
  return on_fat_;
}

// Most entries are looked at from the directory's descriptor by name:
// no path is built or walked. A link is followed as every path is.
bool HostDirSearch::AdmitScanned(const char* name, unsigned char type, DirEntry* entry) {
  if (!handle_taken_) handle_ = access_->OwnDirectoryHandle(dir_);
  handle_taken_ = true;
  if (handle_ >= 0 && type == DT_LNK && access_->mode() == Confinement::kKernel) {
    // A link that leads nowhere is a system entry, told in one look; one
    // that leads somewhere is followed as every path is.
    struct stat target;
    if (fstatat(handle_, name, &target, 0) != 0) return Found(name, dos::kAttrSystem, 0, entry);
  }
  if (handle_ < 0 || type == DT_LNK) return Admit(name, entry, nullptr, type);
  struct stat st;
  if (type == DT_DIR) {
    st = {};
    st.st_mode = S_IFDIR;
    st.st_dev = DirectoryDevice();
  } else if (fstatat(handle_, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (LookItselfFailed(errno)) Failed(errno);
    return false;  // vanished, or the search ends failed
  } else if (S_ISLNK(st.st_mode)) {
    return Admit(name, entry, &st, DT_LNK);
  }
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return Found(name, dos::kAttrSystem, 0, entry);
  const std::string host = JoinHost(dir_, name);
  const uint8_t attrs = AttributesOf(st, access_->StoredAttributesAt(handle_, name, host, OnFat(host, st.st_dev)));
  return Found(name, attrs, S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size), entry);
}

dev_t HostDirSearch::DirectoryDevice() {
  struct stat st;
  if (!device_known_ && access_->StatDirectory(dir_, &st) == 0) device_ = st.st_dev;
  device_known_ = true;
  return device_;
}

bool HostDirSearch::Admit(const std::string& name, DirEntry* entry, const struct stat* seen, unsigned char type) {
  std::string host = JoinHost(dir_, name);
  struct stat st;
  if (seen && !S_ISLNK(seen->st_mode)) {
    st = *seen;  // no link to follow: the entry is what was seen
  } else if (access_->Stat(host, true, &st) != 0) {
    // A dangling symbolic link is a name that a create finds taken: it
    // shows as a system entry, so no caller takes its name for free.
    const bool link = seen || type == DT_LNK;
    if (!link && access_->Stat(host, false, &st) != 0) {
      if (LookItselfFailed(errno)) Failed(errno);
      return false;  // vanished, or the search ends failed
    }
    return Found(name, dos::kAttrSystem, 0, entry);
  }
  // FIFOs, devices and sockets are no DOS files: system entries of no
  // size, never found as plain files, and never opened for their
  // attributes.
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return Found(name, dos::kAttrSystem, 0, entry);
  const uint8_t attrs = AttributesOf(st, access_->StoredAttributes(host, OnFat(host, st.st_dev)));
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
  if (access_->Stat(JoinHost(dir_, pattern_), false, &st) == 0) {
    exact_name_ = pattern_;
    if (Wanted(pattern_) && Admit(pattern_, entry, &st)) return dos::kOk;
    if (error_) return error_;
  } else if (LookItselfFailed(errno)) {
    return Failed(errno);
  }
  // The other spellings of the name come from the directory's listing,
  // which is read once while the directory stays as it was.
  variants_ = listings_->EqualNames(dir_, pattern_);
  return NextVariant(entry);
}

DosError HostDirSearch::NextVariant(DirEntry* entry) {
  while (next_variant_ < variants_.size()) {
    const std::string& name = variants_[next_variant_++];
    if (name != exact_name_ && Wanted(name) && Admit(name, entry)) return dos::kOk;
    if (error_) return error_;
  }
  return dos::kNoMoreFiles;
}

DosError HostDirSearch::NextScanned(DirEntry* entry) {
  if (!stream_) {
    stream_ = listings_->Read(dir_, seen_);
    if (!stream_->is_open() && LookItselfFailed(stream_->failure())) return Failed(stream_->failure());
  }
  while (const char* name = stream_->Next()) {
    if (name == exact_name_ || !MatchesDosPattern(pattern_, name) || !Wanted(name)) continue;
    if (AdmitScanned(name, stream_->type(), entry)) return dos::kOk;
    if (error_) return error_;
  }
  return LookItselfFailed(stream_->failure()) ? Failed(stream_->failure()) : dos::kNoMoreFiles;
}

// The name as spelled, and no other spelling: a look at one entry never
// reads the directory.
DosError HostDirSearch::Look(const Text& name, DirEntry* entry) {
  if (error_) return error_;
  struct stat st;
  if (access_->Stat(JoinHost(dir_, name), false, &st) != 0)
    return LookItselfFailed(errno) ? Failed(errno) : dos::kNoMoreFiles;
  if (Admit(name, entry, &st)) return dos::kOk;
  return error_ ? error_ : dos::kNoMoreFiles;
}

DosError HostDirSearch::DoNext(DirEntry* entry) {
  DosError e = error_;
  if (e == dos::kOk && !HasWildcards(pattern_)) e = exact_tried_ ? NextVariant(entry) : NextExact(entry);
  else if (e == dos::kOk) e = NextScanned(entry);
  // Only a failure of the look itself (Failed) has the host's words.
  if (e != dos::kOk && !detail_.empty()) Explain(detail_);
  return e;
}

}  // namespace fc
