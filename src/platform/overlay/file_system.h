// The file system of a dry run: the real files, read through the file
// system underneath, with every write, create, truncation, rename and
// delete kept in memory instead. The run sees its own changes as it would
// on disk (a file it wrote reads back, a message number it reserved is
// taken, a file it deleted is gone) and the disk is never written.
//
// What the base file system decides stays its decision: each open and
// create of a file that exists underneath is made there too, with the
// run's own mode, so a sharing refusal (32), a refused permission (5) or a
// missing directory (3) meets the dry run as it would meet the run; the
// file is then held open until the run closes its handle, but only for
// reading and denying nothing, so that a dry run never keeps a real run
// waiting for a file (nor makes it give an entry up) however long it takes. What a dry run cannot
// know is whether a write would have found room on the disk and whether a
// directory would have let a new file be created; it takes both as given.
//
// Memory holds only what the run changed: the ranges it wrote, the new
// and removed names (overlay/contents.h); every other byte is read through
// to the file underneath when the run reads it, so a dry run costs about
// what the run costs, whatever the size of the files. Changes() lists the
// files whose state differs at the end, a large one by the part around
// what the run changed.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/forwarding_file_system.h"
#include "platform/overlay/contents.h"
#include "platform/run_options.h"

namespace fc {

class OverlayFileSystem : public ForwardingFileSystem, public ChangeList {
 public:
  explicit OverlayFileSystem(FileSystem& base) : ForwardingFileSystem(base) {}
  ~OverlayFileSystem() override;
  OverlayFileSystem(const OverlayFileSystem&) = delete;
  OverlayFileSystem& operator=(const OverlayFileSystem&) = delete;

  // FullPath and the diagnostics' host names are the base's.

  std::vector<FileChange> Changes() const override;

 protected:
  DosError DoOpen(const Text& path, uint8_t mode, FileHandle* handle) override;
  DosError DoCreate(const Text& path, uint8_t mode, FileHandle* handle) override;
  DosError DoCreateNew(const Text& path, uint8_t mode, FileHandle* handle) override;
  DosError DoRead(FileHandle handle, void* buffer, size_t n, size_t* got) override;
  DosError DoWrite(FileHandle handle, const void* data, size_t n, size_t* put) override;
  DosError DoSeek(FileHandle handle, int64_t pos) override;
  DosError DoSize(FileHandle handle, int64_t* size) override;
  DosError DoFlush(FileHandle handle) override;
  DosError DoTruncate(FileHandle handle) override;
  DosError DoClose(FileHandle handle) override;
  DosError DoDelete(const Text& path) override;
  DosError DoRename(const Text& from, const Text& to) override;
  std::unique_ptr<DirSearch> DoSearch(const Text& pattern, uint8_t attr_mask) override;

 private:
  friend class OverlaySearch;

  // A file the run has touched, keyed by its upper-cased full path.
  struct Entry {
    Text path;  // the full path as the run first named it
    bool existed = false;
    int64_t before_size = 0;  // underneath, when the run first met it
    bool exists = false;
    OverlayContents data;
    // Still the file underneath (not created, deleted or renamed by the
    // run): its opens are made underneath as well, for the sharing modes.
    bool underneath = false;
    OverlayContents last_contents;
    Text renamed_to;
    int changed_at = 0;  // 0: not changed yet; else the order of its first change
  };
  struct OpenFile {
    Text key;
    uint32_t pos = 0;
    uint8_t access = dos::kAccessRead;
    FileHandle base = kNoHandle;  // the open underneath, held for its locks
  };

  FileStatus OpenUnderneath(const Text& path, uint8_t mode, FileHandle* handle);
  Text KeyOf(const Text& path);
  Entry* Find(const Text& key);
  // Takes the file underneath into the overlay when it is there: opens it
  // with `mode` and notes its size; its bytes stay on the disk. 0, or the
  // base's refusal (2 when there is no such file).
  FileStatus Adopt(const Text& path, const Text& key, uint8_t mode, FileHandle* base_handle);
  // Reads the bytes underneath of `contents`: through `via` when it is an
  // open of that very file that can read, else through an open of its own.
  DosError ReadUnderneath(const OverlayContents& contents, const OpenFile* via, int64_t pos, char* out, size_t n,
                          size_t* got) const;
  std::string Bytes(const OverlayContents& contents, int64_t from, int64_t to) const;
  bool WrittenBackAsItWas(const Entry& e) const;
  // The file's state at the end as a change, or false when it is as it was.
  bool ChangeOf(const Entry& e, FileChange* change) const;
  // Whether a file (hidden, system or a directory included) of that name
  // is underneath: 0 yes, 2 no, 3 no such directory.
  FileStatus BaseLookup(const Text& path, DirEntry* found);
  FileHandle NewHandle(const Text& key, uint8_t mode, FileHandle base_handle);
  OpenFile* FindOpen(FileHandle handle);
  DosError BadHandle(FileHandle handle) const;
  void MarkChanged(Entry& entry);

  std::map<Text, Entry> entries_;
  std::map<FileHandle, OpenFile> open_;
  std::set<FileHandle> closed_;
  FileHandle next_handle_ = 5;  // as DOS, past the five standard handles
  int changes_ = 0;
};

}  // namespace fc
