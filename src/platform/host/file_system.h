// The DOS file services on POSIX calls: paths through the drive map,
// sharing modes through the marker-lock protocol (host/share_lock.h).
// A handle is the host descriptor.
//
// What can be a DOS file is decided before a name is opened and confirmed
// on the open descriptor (host/file_kind.h): a FIFO, device or socket is
// never opened for I/O, and every open is non-blocking (a regular file
// reads and writes as if it were not). Opens that may write never follow
// a symbolic link at the last component, and new files are created
// exclusively, so nothing outside the drives is written through a link
// planted in them. Created files get read/write
// permission for the owner whatever the umask.
//
// Every open, create, rename and delete goes through DriveAccess, which
// keeps it inside the drives as the confinement in force asks; names are
// matched through the directory listings, read once while unchanged. A
// read-only file system (the dry run's, under the read-only confinement)
// opens every file for reading only, after asking the host whether the
// open it stands for would be allowed, takes part in the sharing protocol
// with the DOS mode asked for, and refuses every change (5).
#pragma once

#include <sys/types.h>

#include <sys/stat.h>

#include <map>

#include "platform/file_system.h"
#include "platform/host/confinement.h"
#include "platform/host/directory_listings.h"
#include "platform/host/drive_access.h"
#include "platform/host/errors.h"
#include "platform/host/paths.h"

namespace fc {

class HostFileSystem : public FileSystem {
 public:
  // `confinement` says how the drives are kept the whole world
  // (kKernel: the process is confined already, or a test runs it as is).
  HostFileSystem(DriveMap drives, const std::string& host_cwd, Confinement confinement = Confinement::kKernel,
                 bool read_only = false);

  Text FullPath(const Text& path) override;
  std::string HostPathFor(const Text& path) override;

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
  // The services as the host does them: a DOS error, and for a failure
  // the host's reason in detail_, which Told() hands out with it.
  DosError OpenOnHost(const Text& path, uint8_t mode, FileHandle* handle);
  DosError CreateOnHost(const Text& path, uint8_t mode, FileHandle* handle);
  DosError CreateNewOnHost(const Text& path, uint8_t mode, FileHandle* handle);
  DosError ReadOnHost(FileHandle handle, void* buffer, size_t n, size_t* got);
  DosError WriteOnHost(FileHandle handle, const void* data, size_t n, size_t* put);
  DosError SeekOnHost(FileHandle handle, int64_t pos);
  DosError SizeOnHost(FileHandle handle, int64_t* size);
  DosError FlushOnHost(FileHandle handle);
  DosError TruncateOnHost(FileHandle handle);
  DosError CloseOnHost(FileHandle handle);
  DosError DeleteOnHost(const Text& path);
  DosError RenameOnHost(const Text& from, const Text& to);
  // What the call that just ended gives: its code, and for a failure the
  // reason it left in detail_ (Explain), which is emptied for the next call.
  DosError Told(DosError error);

  using Looked = DirectoryListings::Looked;
  // The host path a DOS path resolves to (3 for an unmapped drive);
  // `looked` gets what was seen of its last component on the way.
  DosError HostPathOf(const Text& path, std::string* host, Looked* looked = nullptr);
  // The host path of `where`, each component matched as DOS reads names;
  // a directory on the way is matched once while the run goes on without
  // a pause. With `last_is_file`, the last component is matched anew each
  // time, and `looked` gets what was seen of it.
  std::string Resolve(const DosPath& where, bool last_is_file, Looked* looked);
  // Opens an existing file, following a symbolic link at the end only when
  // `follow` (reading opens); `looked` is what the lookup saw of it.
  DosError OpenExisting(const std::string& host, bool follow, uint8_t mode, FileHandle* handle,
                        const Looked* looked = nullptr);
  // The entry `host` as lstat(2) (or, with `follow`, stat(2)) gives it,
  // taken from `looked` where that saw it already; 0, or an errno.
  int StatOf(const std::string& host, bool follow, const Looked* looked, struct stat* st);
  // Creates a file that must not exist (O_EXCL): 80 when a name is there.
  DosError CreateFresh(const std::string& host, uint8_t mode, FileHandle* handle);
  // Confirms the kind of file on the open descriptor and takes part in
  // the sharing protocol; closes fd on a refusal.
  DosError Admit(int fd, uint8_t mode, FileHandle* handle);
  DosError Fail(DosError error, std::string detail);
  DosError Unmapped(const DosLocation& where);  // the drive unmapped, or a name DOS reads as none
  DosError FailErrno(int err, const std::string& host, HostCall call = HostCall::kPath);
  bool Known(FileHandle handle) const { return modes_.count(handle) != 0; }

  // The run made (took away) the entry `host`.
  void Made(const std::string& host);
  void Removed(const std::string& host);
  int RenameNoReplace(const std::string& from, const std::string& to);

  PathResolver paths_;
  DriveAccess access_;
  DirectoryListings listings_;
  bool read_only_;
  std::map<FileHandle, uint8_t> modes_;  // the DOS open mode of each open handle
  std::map<std::string, std::string> dir_names_;  // a directory's host path by its spelling in a DOS path
  uint64_t names_generation_ = 0;                 // the drives' generation dir_names_ was learned in
  mode_t new_file_mode_;                 // permissions of a created file
  std::string detail_;                   // the host's reason for the failure of the call in progress
};

}  // namespace fc
