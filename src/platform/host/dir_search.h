// A directory search on the host: streams the directory with getdents64,
// so a folder of tens of thousands of messages costs no memory. Symbolic
// links are followed; an entry that is no file nor directory (a FIFO, a
// device, a socket, a dangling link) is a system entry of size 0, found
// only by masks with the system bit, so it is never taken for a file.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/host/directory_listings.h"
#include "platform/host/drive_access.h"

namespace fc {

class HostDirSearch : public DirSearch {
 public:
  // A search that failed before it began (e.g. an unmapped drive).
  HostDirSearch(DosError error, std::string detail) : error_(error), detail_(std::move(detail)) {}
  // Searches host directory `dir` for `pattern` (DOS wildcards allowed),
  // reading it through `access`; a name without wildcards that is not
  // there as spelled is looked for in `listings`. A look that fails in
  // itself (host/errors.h, LookItselfFailed) ends the search with its DOS
  // code and the host's words for it.
  HostDirSearch(std::string dir, std::string pattern, uint8_t attr_mask, const DriveAccess* access,
                DirectoryListings* listings);
  ~HostDirSearch() override;
  HostDirSearch(const HostDirSearch&) = delete;
  HostDirSearch& operator=(const HostDirSearch&) = delete;

  DosError Look(const Text& name, DirEntry* entry) override;

 protected:
  DosError DoNext(DirEntry* entry) override;

 private:
  // Fills *entry when `name` in the directory is there and the mask
  // admits it; `seen`, when given, is the entry as lstat(2) gave it,
  // `type` its kind as the directory's listing told it.
  bool Admit(const std::string& name, DirEntry* entry, const struct stat* seen = nullptr,
             unsigned char type = 0);
  // The device of the searched directory, asked once.
  dev_t DirectoryDevice();
  // Whether entry `host` on device `dev` is on vfat.
  bool OnFat(const std::string& host, dev_t dev);
  // Admit for an entry of the directory read through, looked at from its
  // descriptor.
  bool AdmitScanned(const char* name, unsigned char type, DirEntry* entry);
  // Fills *entry when the mask admits an entry of these attributes.
  bool Found(const std::string& name, uint8_t attrs, int64_t size, DirEntry* entry) const;
  DosError NextExact(DirEntry* entry);
  DosError NextScanned(DirEntry* entry);
  DosError NextVariant(DirEntry* entry);
  // Ends the search with the failure of errno `err`; gives its DOS code.
  DosError Failed(int err);

  DosError error_ = dos::kOk;
  const DriveAccess* access_ = nullptr;
  DirectoryListings* listings_ = nullptr;
  std::string detail_;  // the host's words for the failure that ended the search
  std::vector<std::string> variants_;  // the names that differ from the pattern in case only
  size_t next_variant_ = 0;
  std::string dir_;
  std::string pattern_;
  uint8_t mask_ = 0;
  std::unique_ptr<DirectoryListings::Reading> stream_;
  bool exact_tried_ = false;
  struct stat seen_ {};  // the directory as the search found it
  bool device_known_ = false;
  dev_t device_ = 0;
  int handle_ = -1;  // the directory's descriptor while it is read through, where the drives give one
  bool handle_taken_ = false;  // asked for, at the first entry looked at
  bool fat_known_ = false;
  bool on_fat_ = false;  // whether the directory's device is vfat
  std::string exact_name_;  // the name already given by the exact lookup
};

}  // namespace fc
