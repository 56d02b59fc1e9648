// The DOS file services from DOS itself (INT 21h): handles are DOS's own,
// paths go to DOS as they are (DOS resolves drives, directories and case),
// directory searches use their own disk transfer area.
//
// What DOS answers differently from the contract is evened out here: a
// refusal that DOS's extended error names a sharing or lock violation is
// 32, a rename onto an existing name is 80, a search that matches nothing
// is 18, and a search never finds the volume label. What DOSBox answers
// differently from DOS is evened out too: a create, open or delete refused
// with 2 or 3 where the name or its directory is there is 5 (80 for an
// exclusive create of a taken name), a rename into a missing directory is
// 3, a search for no name in a missing directory is 3, and a write whose
// bytes never reached the disk is the short write of a full disk.
#pragma once

#include "platform/file_system.h"

namespace fc::dosx {

class DosFileSystem : public FileSystem {
 public:
  Text FullPath(const Text& path) override;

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
  bool ShareLoaded();
  bool NeedsExtendedOpen(uint8_t mode);
  DosError StoredInFull(FileHandle handle, uint32_t start, size_t* put);

  int share_ = -1;  // SHARE loaded: 1, not: 0, not yet asked: -1
};

}  // namespace fc::dosx
