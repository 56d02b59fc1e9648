// The DOS file services on POSIX calls: paths through the drive map,
// sharing modes through the marker-lock protocol (host_share_lock.h).
// A handle is the host descriptor.
#pragma once

#include <map>

#include "platform/file_system.h"
#include "platform/host_paths.h"

namespace fc {

class HostFileSystem : public FileSystem {
 public:
  HostFileSystem(DriveMap drives, const std::string& host_cwd);

  DosError Open(const Text& path, uint8_t mode, FileHandle* handle) override;
  DosError Create(const Text& path, uint8_t mode, FileHandle* handle) override;
  DosError CreateNew(const Text& path, uint8_t mode, FileHandle* handle) override;
  DosError Read(FileHandle handle, void* buffer, size_t n, size_t* got) override;
  DosError Write(FileHandle handle, const void* data, size_t n, size_t* put) override;
  DosError Seek(FileHandle handle, int64_t pos) override;
  DosError Size(FileHandle handle, int64_t* size) override;
  DosError Flush(FileHandle handle) override;
  DosError Truncate(FileHandle handle) override;
  DosError Close(FileHandle handle) override;
  DosError Delete(const Text& path) override;
  DosError Rename(const Text& from, const Text& to) override;
  std::unique_ptr<DirSearch> Search(const Text& pattern, uint8_t attr_mask) override;
  Text FullPath(const Text& path) override;
  std::string HostPathFor(const Text& path) override;

  // The host path a DOS path resolves to (3 for an unmapped drive).
  DosError HostPathOf(const Text& path, std::string* host);

 private:
  // Opens the host file with `flags`, checks the kind of file and takes
  // part in the sharing protocol with `mode`.
  DosError OpenHost(const std::string& host, int flags, uint8_t mode, FileHandle* handle);
  bool Known(FileHandle handle) const { return modes_.count(handle) != 0; }

  PathResolver paths_;
  std::map<FileHandle, uint8_t> modes_;  // the DOS open mode of each open handle
};

}  // namespace fc
