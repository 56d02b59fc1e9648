// The DOS file services: opens with a sharing mode, byte reads and writes
// with counts, directory search with an attribute mask, path expansion.
//
// Paths are DOS texts (code page 437): "X:\A\B", "\A\B" (current drive),
// "A\B" (current directory); "\" and "/" both separate; "." and ".." are
// resolved; names match without regard to ASCII case. A path ends at its
// first NUL byte, as DOS's ASCIIZ paths do, in every service alike. Every method returns
// a FileStatus (platform/file_status.h): the DOS error code (0 on success)
// and, for a failure, the operation, the DOS path (for an operation on a
// handle, the path it was opened by) and the host's reason; it never
// prints. A short write is how a full disk shows: Write() stores what
// fits, reports the count and returns dos::kDiskWrite (101).
//
// The services are the base's own, so that every platform's failures are
// named in one place: each room implements the Do* methods beneath them
// and gives only its DOS error, and with a failure the host's words for
// it, where it has any, through Explain().
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos_terms.h"
#include "platform/file_status.h"

namespace fc {

using FileHandle = int;
inline constexpr FileHandle kNoHandle = -1;

// What an operation on a handle that is not open gives: 103 (file not
// open) for kNoHandle, a file never opened or already closed by its owner,
// and 6 (bad handle) for any other number.
inline DosError NotOpenError(FileHandle handle) {
  return handle == kNoHandle ? dos::kFileNotOpen : dos::kInvalidHandle;
}

struct DirEntry {
  Text name;           // as stored, e.g. "17.MSG"
  uint8_t attributes;  // dos::kAttr* bits
  int64_t size;        // bytes; 0 for a directory
};

class FileSystem;

// One directory search in progress (FindFirst/FindNext).
class DirSearch {
 public:
  virtual ~DirSearch() = default;
  // Fills *entry with the next match and returns 0; returns
  // dos::kPathNotFound (3) when the directory part does not exist and
  // dos::kNoMoreFiles (18) when nothing (more) matches. A failure names
  // the search's pattern (FileOp::kSearch).
  FileStatus Next(DirEntry* entry);

  // The one entry of the searched directory named `name` (no wildcards,
  // spelled as the search gave it), looked at now as the search's mask
  // admits it: 0 and *entry; 18 when no entry has that name or the mask
  // turns it down; 3, or the code of a look that failed in itself, as
  // Next() gives them. `wanted` is not asked. A caller that took only the
  // names of a large folder looks so at the few that matter, without
  // another search.
  virtual DosError Look(const Text& name, DirEntry* entry) = 0;

  // From now on the search passes over every name that `wanted` turns
  // down before it looks at the entry's attributes, which on the host
  // costs two system calls an entry. A caller that needs only some names
  // of a large folder says which. `wanted` is asked about every name the
  // pattern matches, in the order of the search, before the mask is
  // applied (DOS applies it first: with every kind of entry in the mask,
  // dos::kAttrAny, it sees them all), so a caller that turns every name
  // down reads a folder's names without one look at an entry.
  void OnlyNames(std::function<bool(std::string_view name)> wanted) { wanted_ = std::move(wanted); }

 protected:
  bool Wanted(std::string_view name) const { return !wanted_ || wanted_(name); }
  // The room's next match, as Next() says.
  virtual DosError DoNext(DirEntry* entry) = 0;
  // The host's words for the failure that the DoNext in progress returns.
  void Explain(std::string why) { why_ = std::move(why); }

 private:
  friend class FileSystem;
  std::function<bool(std::string_view name)> wanted_;
  Text pattern_;     // what FileSystem::Search was asked for
  std::string why_;  // see Explain; taken with the failure
};

class FileSystem {
 public:
  FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  virtual ~FileSystem();

  // Opens an existing file with a DOS open mode (access in bits 0-2,
  // sharing in bits 4-6). 2: no such file, 3: no such directory, 4: too
  // many open files, 32: another open holds the file in a conflicting
  // sharing mode (waiting may cure it), 5: any other refusal, at once,
  // which waiting cannot cure: permission, read-only, a read-only file
  // system, not a regular file (a directory, FIFO, device or socket,
  // which is never opened for I/O), a symbolic link at the end of the
  // path of an open that may write, a file of 4 GiB or more.
  FileStatus Open(const Text& path, uint8_t mode, FileHandle* handle);

  // Creates a file, or empties an existing one, open for reading and
  // writing with the sharing bits of `mode` (dos::kModeCreate: compatibility
  // mode). An existing file is emptied only once the sharing rules allow
  // this open: a refused create (32) leaves it as it was. Refused (5) as
  // Open refuses a writing open; a symbolic link there is never followed.
  // A new file can be written and deleted by its owner whatever the umask.
  FileStatus Create(const Text& path, uint8_t mode, FileHandle* handle);

  // Creates a file that must not exist yet: dos::kFileExists (80) when any
  // entry of that name is there (hidden ones, a dangling symbolic link
  // included). The check and the creation are one step, safe against
  // other processes.
  FileStatus CreateNew(const Text& path, uint8_t mode, FileHandle* handle);

  // Reads up to n bytes at the file position; *got is the count read
  // (short only at the end of the file).
  FileStatus Read(FileHandle handle, void* buffer, size_t n, size_t* got);

  // Writes n bytes at the file position; *put is the count stored.
  // A full disk stores less and returns dos::kDiskWrite.
  FileStatus Write(FileHandle handle, const void* data, size_t n, size_t* put);

  // Moves the file position to byte pos from the start. As in DOS the
  // position is taken as an unsigned 32-bit number: it may lie beyond the
  // end, and a negative one lands far beyond it, where reads get 0 bytes.
  FileStatus Seek(FileHandle handle, int64_t pos);

  // The file's size in bytes, into *size; the file position stays where
  // it is. NotOpenError for a handle that is not open.
  FileStatus Size(FileHandle handle, int64_t* size);

  // Makes the written data durable (fsync on the host).
  FileStatus Flush(FileHandle handle);

  // Ends the file at the current position, as a DOS write of 0 bytes does:
  // what lay behind it is gone. Needs no room on the disk.
  FileStatus Truncate(FileHandle handle);

  // Closes the handle and lets go of the sharing mode it held. The handle
  // is closed even when an error is returned (a late write error the host
  // reports at the close); NotOpenError for a handle that is not open.
  FileStatus Close(FileHandle handle);

  // Deletes a file. 32 while another open holds it; 5 for a read-only
  // file and anything that is not a plain file (a symbolic link too).
  FileStatus Delete(const Text& path);

  // Renames within one directory or across directories of one drive.
  // dos::kFileExists (80) when the target exists (a dangling symbolic link
  // too); it is never replaced nor followed.
  FileStatus Rename(const Text& from, const Text& to);

  // Starts a search for a pattern whose last component may hold the DOS
  // wildcards * and ?. Plain files (read-only, archive or neither) are
  // always found; hidden, system and directory entries only when the mask
  // has those bits. Symbolic links show what they point to; an entry that
  // is no file nor directory (a FIFO, device, socket, a dangling link) is
  // a system entry of size 0, so it is never found as a plain file.
  std::unique_ptr<DirSearch> Search(const Text& pattern, uint8_t attr_mask);

  // Expands a path to a full path with drive and current directory, "."
  // and ".." resolved, a trailing backslash kept; an unmapped drive is
  // expanded by name only.
  virtual Text FullPath(const Text& path) = 0;

  // For diagnostics only: the host path that a DOS path names. Empty
  // where the DOS path says all there is (DOS itself, the in-memory disk).
  virtual std::string HostPathFor(const Text& /*path*/) { return {}; }

  // A failure that the caller finds in what a service gave as success (a
  // read that came up short: 100), named like the service's own: the
  // operation and the path `handle` was opened by.
  FileStatus FailureOf(FileHandle handle, FileOp op, DosError code) { return OnHandle(code, op, handle); }

 protected:
  // Each room's implementation of the service of the same name above: the
  // DOS error, and for a failure the host's words for it through
  // Explain(), where the room has any.
  virtual DosError DoOpen(const Text& path, uint8_t mode, FileHandle* handle) = 0;
  virtual DosError DoCreate(const Text& path, uint8_t mode, FileHandle* handle) = 0;
  virtual DosError DoCreateNew(const Text& path, uint8_t mode, FileHandle* handle) = 0;
  virtual DosError DoRead(FileHandle handle, void* buffer, size_t n, size_t* got) = 0;
  virtual DosError DoWrite(FileHandle handle, const void* data, size_t n, size_t* put) = 0;
  virtual DosError DoSeek(FileHandle handle, int64_t pos) = 0;
  virtual DosError DoSize(FileHandle handle, int64_t* size) = 0;
  virtual DosError DoFlush(FileHandle handle) = 0;
  virtual DosError DoTruncate(FileHandle handle) = 0;
  virtual DosError DoClose(FileHandle handle) = 0;
  virtual DosError DoDelete(const Text& path) = 0;
  virtual DosError DoRename(const Text& from, const Text& to) = 0;
  virtual std::unique_ptr<DirSearch> DoSearch(const Text& pattern, uint8_t attr_mask) = 0;

  // The host's words for the failure that the Do* call in progress
  // returns; the service takes them into its status as the call returns,
  // so they never outlive it.
  void Explain(std::string why) { why_ = std::move(why); }
  // A decorator's Do* passes on what the file system beneath it gave:
  // the code, and the host's words through Explain().
  DosError Passed(const FileStatus& beneath);

 private:
  // The status of an open that gave `error`: the handle's path kept, or
  // the failure named.
  FileStatus Opened(DosError error, FileOp op, const Text& path, const FileHandle* opened);
  // The status of an operation on `handle` that gave `error`, a failure
  // named by the path the handle was opened by.
  FileStatus OnHandle(DosError error, FileOp op, FileHandle handle);
  // The status of an operation on `path` that gave `error`.
  FileStatus OnPath(DosError error, FileOp op, std::string_view path);
  // The path `handle` was opened by; empty for one that is not open.
  std::string_view PathOf(FileHandle handle) const;
  void Forget(FileHandle handle);
  // The path each open handle was opened by, newest first: a few files are
  // open at a time, each kept in a block of its own, so that the DOS
  // program's heap holds no more than it must.
  struct OpenPath {
    FileHandle handle;
    Text path;
    OpenPath* next;
  };
  OpenPath* open_paths_ = nullptr;
  std::string why_;  // see Explain
};

}  // namespace fc
