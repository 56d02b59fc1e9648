// An in-memory DOS file system for unit tests: plain data that a test can
// set up, inspect and salt with faults.
//
//   MemoryFileSystem fs;                       // drive C:, current dir C:\ .
//   fs.AddFile("C:\\FD\\INBOUND.HIS", "");     // parent directories appear
//   fs.disk_free = 100;                        // files may grow by 100 bytes in all
//   fs.Hold("C:\\ZFAX\\ZFAXIN.LOG", 3);        // next 3 opens meet error 32
//   fs.FailNth(MemoryFileSystem::Op::kWrite, "18.MSG", 2, dos::kDiskWrite);
//   fs.AddSpecial("C:\\FD\\INBOUND.HIS");     // a FIFO or device: refused, 5
//   fs.AddSymlink("D:\\ZFAX\\TEMP\\ZF.TMP", "O:\\ETC\\PASSWD");
//   fs.BreakAtNth(MemoryFileSystem::Op::kCreate, ".TMP", 500);  // a Ctrl-Break then
//
// It keeps the host's rules of what can be a DOS file: a FIFO, device or
// socket (AddSpecial) is refused as access denied and found by a search
// only as a system entry; a symbolic link (AddSymlink) is followed by
// reading opens and searches, refused (5) by everything that writes, and
// when its target is missing it is a system entry that CreateNew finds
// taken; a file of 4 GiB or more (AddHugeFile) is refused by every open.
// A path ends at its first NUL byte, as an ASCIIZ path does.
//
// Sharing modes are enforced between the handles open in this file system
// with the DOS rules, so two opens in mode 34 collide as they would on DOS.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_path.h"
#include "platform/file_system.h"

namespace fc {

class MemoryFileSystem : public FileSystem {
 public:
  enum class Op { kOpen, kCreate, kRead, kWrite, kSeek, kSize, kFlush, kTruncate, kClose, kDelete, kRename, kSearch };

  MemoryFileSystem();

  // --- Set-up and inspection (paths as DOS texts) ---
  void AddDrive(char letter);
  void AddDir(const Text& path);
  void AddFile(const Text& path, const std::string& bytes, uint8_t attributes = 0);
  // An entry that is no file nor directory (a FIFO, a device, a socket).
  void AddSpecial(const Text& path);
  // A symbolic link to `target` (a DOS path of this file system, which
  // need not exist).
  void AddSymlink(const Text& path, const Text& target);
  // Drives (their letters) that stand for the host's own files outside the
  // run's drives: a link into one is refused as the host's confinement
  // refuses it, by a reading open (5) and a search (a system entry of no
  // size, as a dangling link shows).
  std::set<char> outside_drives;
  // A file of `size` bytes (4 GiB or more) whose bytes are never stored.
  void AddHugeFile(const Text& path, int64_t size);
  bool Exists(const Text& path) const;
  // The bytes of a file, or nullopt when there is none.
  std::optional<std::string> FileBytes(const Text& path) const;
  // The names in a directory, as spelled, in name order.
  std::vector<Text> List(const Text& dir) const;
  // Every file of every drive by its path as spelled ("C:\FD\INBOUND.HIS"),
  // with its bytes: the whole disk, to compare before and after.
  std::map<Text, std::string> AllFiles() const;
  void SetCurrentDirectory(const Text& dos_dir);  // e.g. "C:\\FD"
  // Another task holds the file: the next `opens` opens (-1: every open
  // until Release) meet a sharing refusal (DOS error 32).
  void Hold(const Text& path, int opens = -1);
  void Release(const Text& path);
  // The nth (1-based) operation of this kind on a path containing
  // `path_part` (empty: any path) fails with `error`. For a write the
  // error 101 stores nothing of that write; a failed search (an I/O error,
  // memory or handles run out) gives `error` at its first step.
  void FailNth(Op op, const Text& path_part, int nth, DosError error);
  // The nth such operation goes through, and a Ctrl-Break arrives while
  // it runs (a signal in the middle of the run's work): *break_flag is set.
  void BreakAtNth(Op op, const Text& path_part, int nth);
  // Where a break of BreakAtNth is noted; MemoryPlatform points it at its
  // console's break_pending.
  bool* break_flag = nullptr;
  // Number of handles open now.
  size_t OpenHandleCount() const { return handles_.size(); }

  // Bytes that files may still grow by before writes come up short (101);
  // rewriting bytes a file already holds takes no room.
  int64_t disk_free = INT64_MAX;
  // Opens beyond this many open handles fail with DOS error 4.
  size_t max_open_handles = 255;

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
  struct Node {
    bool directory = false;
    bool special = false;   // a FIFO, device or socket
    bool symlink = false;   // a symbolic link to link_key
    std::string link_key;
    int64_t huge_size = -1;  // >= 0: a file of that size, 4 GiB or more
    Text name;  // last component as spelled
    std::string data;
    uint8_t attributes = 0;
    int held_opens = 0;  // >0: that many refusals left; -1: until released
  };
  struct OpenFile {
    std::string key;
    uint8_t mode = 0;
    uint32_t pos = 0;
  };
  struct Fault {
    Op op;
    Text path_part;
    int nth;
    DosError error;
    bool raises_break = false;
    int seen = 0;
  };
  friend class MemoryDirSearch;

  DosPath Resolve(const Text& path) const;
  // "C:\A\B" keys: drive letter, colon, then "\COMPONENT" per level, upper case.
  static std::string Key(const DosPath& where);
  std::string Key(const Text& path) const { return Key(Resolve(path)); }
  static std::string ParentKey(const std::string& key);
  // The last component as spelled, the name a new entry gets.
  static std::string NameOf(const DosPath& where);
  DosError CheckParent(const std::string& key) const;
  // The node a reading open or a search reaches at `key`: a symbolic link
  // followed (its target key in *key), nullptr when nothing is there.
  const Node* Reached(std::string* key) const;
  // Whether a node can be opened as a DOS file, for writing when `writes`:
  // 0, or the DOS error of the refusal (5), as the host decides it.
  static DosError OpenRefusal(const Node& node, bool writes);
  // Whether a link's target is on one of outside_drives.
  bool LeadsOutside(const Node& link) const;
  DosError InjectedFault(Op op, const std::string& key);
  bool SharingAllows(const std::string& key, uint8_t mode) const;
  // 32 while another task holds the node (one refusal of a counted hold
  // used up) or an open handle's sharing mode conflicts with `mode`.
  DosError SharingRefusal(Node& node, const std::string& key, uint8_t mode);
  DosError NewHandle(const std::string& key, uint8_t mode, FileHandle* handle);
  OpenFile* Find(FileHandle handle);

  std::map<std::string, Node> nodes_;
  std::map<FileHandle, OpenFile> handles_;
  std::vector<Fault> faults_;
  int current_drive_ = 2;                 // C:
  std::vector<std::string> current_dir_;  // below its root, e.g. {"FD"}
  FileHandle next_handle_ = 5;
};

}  // namespace fc
