#include "platform/dos/file_system.h"

#include <vector>

#include "platform/dos/calls.h"
#include "platform/dos/layout.h"
#include "platform/dos/real_mode.h"
#include "platform/dos/transfer.h"
#include "platform/dos_name.h"
#include "platform/dos_path.h"

namespace fc::dosx {
namespace {

// DOS moves at most 64 KiB in one call; a step is what the transfer
// buffer holds.
constexpr size_t kStep = kTransferBytes;

DosError OpenCall(uint8_t function, const Text& path, uint8_t al, uint16_t cx, FileHandle* handle) {
  *handle = kNoHandle;
  AsciizPath name(path);
  Registers r;
  r.eax = static_cast<uint32_t>(function) << 8 | al;
  r.ecx = cx;
  r.ds = name.at().segment;
  r.edx = name.at().offset;
  if (DosError e = Call(r)) return e;
  *handle = r.ax();
  return dos::kOk;
}

// INT 21h AH=6Ch (DOS 4.0 and later): open or create with a sharing mode
// in one step; `action` 12h empties an existing file, 10h refuses one.
DosError ExtendedOpen(const Text& path, uint8_t mode, uint8_t action, FileHandle* handle) {
  *handle = kNoHandle;
  AsciizPath name(path);
  Registers r;
  r.eax = 0x6C00;
  r.ebx = mode;
  r.ecx = 0;
  r.edx = action;
  r.ds = name.at().segment;
  r.esi = name.at().offset;
  if (DosError e = Call(r)) return e;
  *handle = r.ax();
  return dos::kOk;
}

// One read (3Fh) or write (40h) of `count` bytes (at most the transfer
// buffer's) at `at`; *moved is the count DOS moved.
DosError TransferCall(uint8_t function, FileHandle handle, void* at, size_t count, size_t* moved) {
  const bool read = function == 0x3F;
  Registers r;
  Far far = read ? ForDosToWrite(at, count) : ForDosToRead(at, count);
  r.eax = static_cast<uint32_t>(function) << 8;
  r.ebx = static_cast<uint16_t>(handle);
  r.ecx = static_cast<uint32_t>(count);
  r.ds = far.segment;
  r.edx = far.offset;
  if (DosError e = Call(r)) return e;
  *moved = r.ax() < count ? r.ax() : count;
  if (read) TakeFromDos(at, *moved);
  return dos::kOk;
}

DosError SeekCall(FileHandle handle, uint8_t how, uint32_t pos, uint32_t* now) {
  Registers r;
  r.eax = 0x4200u | how;
  r.ebx = static_cast<uint16_t>(handle);
  r.ecx = pos >> 16;
  r.edx = pos & 0xFFFF;
  if (DosError e = Call(r)) return e;
  if (now) *now = static_cast<uint32_t>(r.dx()) << 16 | r.ax();
  return dos::kOk;
}

bool DirectoryExists(const Text& directory);

// IOCTL 4400h: bit 7 of DX is set for a device.
bool IsDevice(FileHandle handle) {
  Registers r;
  r.eax = 0x4400;
  r.ebx = static_cast<uint16_t>(handle);
  Dos(r);
  return !r.carry() && (r.dx() & 0x80);
}

// The handle whose position the file system knows from its own last call
// on it (a seek, or a write's look at where it ended), and that position:
// the next write there asks DOS only where it ends, as the check of a
// full disk needs, not where it starts. Any other move of it forgets it.
FileHandle g_placed = kNoHandle;
uint32_t g_placed_at = 0;

void Unplace(FileHandle handle) {
  if (handle == g_placed) g_placed = kNoHandle;
}

// A handle DOS has just given for a new or emptied file stands at its start.
DosError Placed(DosError e, FileHandle* handle) {
  if (e == dos::kOk) {
    g_placed = *handle;
    g_placed_at = 0;
  }
  return e;
}

bool EndsInSeparator(std::string_view path) {
  return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

// One disk transfer area for every search, in conventional memory
// (transfer.h), so that DOS is told where it is once per run. DOS keeps a
// search's state in the area: each search keeps a copy of the area as
// its last step left it, and puts it back when it goes on after another
// search has had the area.
constexpr size_t kDtaBytes = DTA_BYTES;
bool g_dta_told = false;

class DosDirSearch;
DosDirSearch* g_dta_owner = nullptr;

Text DirectoryOf(const Text& path);

class DosDirSearch : public DirSearch {
 public:
  // The pattern as DOS reads it: what stands behind a NUL is no part of
  // it, also not for the directory looked at when no name is left.
  DosDirSearch(const Text& pattern, uint8_t mask)
      : pattern_(UpToFirstNul(pattern)), mask_(mask & ~dos::kAttrVolume) {}
  ~DosDirSearch() override {
    if (g_dta_owner == this) g_dta_owner = nullptr;
  }
  DosDirSearch(const DosDirSearch&) = delete;
  DosDirSearch& operator=(const DosDirSearch&) = delete;

  DosError DoNext(DirEntry* entry) override {
    for (;;) {
      if (DosError e = Step()) return e;
      const uint8_t* dta = area_;
      Text name(reinterpret_cast<const char*>(dta + DTA_NAME));
      if (name == "." || name == ".." || !Wanted(name)) continue;
      entry->name = name;
      entry->attributes = dta[DTA_ATTRIBUTES];
      const uint8_t* size = dta + DTA_SIZE;
      entry->size = static_cast<int64_t>(size[0] | size[1] << 8 | size[2] << 16 | static_cast<uint32_t>(size[3]) << 24);
      if (entry->attributes & dos::kAttrDirectory) entry->size = 0;
      return dos::kOk;
    }
  }

  // A search of its own for the one name, with this search's mask, in
  // the directory part of this one's pattern; this search's place in the
  // directory stays as it was.
  DosError Look(const Text& name, DirEntry* entry) override {
    if (error_ && error_ != dos::kNoMoreFiles) return error_;
    return DosDirSearch(DirectoryOf(pattern_) + name, mask_).Next(entry);
  }

 private:
  void TakeArea() {
    if (!g_dta_told) {
      Registers set;
      const uint32_t dta = DtaLinear();
      set.eax = 0x1A00;
      set.ds = static_cast<uint16_t>(dta >> 4);
      set.edx = dta & 15;
      Dos(set);
      g_dta_told = true;
    }
    if (g_dta_owner == this) return;
    if (started_) CopyToLinear(DtaLinear(), area_, kDtaBytes);
    g_dta_owner = this;
  }

  DosError Step() {
    if (error_) return error_;
    // No name to match: nothing is found, in a directory that is there.
    if (!started_ && EndsInSeparator(pattern_)) {
      started_ = true;
      error_ = DirectoryExists(pattern_) ? dos::kNoMoreFiles : dos::kPathNotFound;
      return error_;
    }
    TakeArea();
    Registers r;
    DosError e;
    if (!started_) {
      AsciizPath name(pattern_);
      r.eax = 0x4E00;
      r.ecx = mask_;
      r.ds = name.at().segment;
      r.edx = name.at().offset;
      started_ = true;
      e = Call(r);
    } else {
      r.eax = 0x4F00;
      e = Call(r);
    }
    if (e == dos::kFileNotFound) e = dos::kNoMoreFiles;
    if (e) {
      error_ = e;
      return e;
    }
    CopyFromLinear(area_, DtaLinear(), kDtaBytes);
    area_[kDtaBytes - 1] = 0;
    return e;
  }

  Text pattern_;
  uint8_t mask_;
  bool started_ = false;
  DosError error_ = dos::kOk;
  uint8_t area_[kDtaBytes] = {};  // the area as this search's last step left it
};

// What a search for every kind of entry finds first: 0 with the entry, 18
// when nothing matches, 3 when the directory is not there.
DosError FindEntry(const Text& path, DirEntry* entry) { return DosFileSystem().Search(path, dos::kAttrAny)->Next(entry); }

bool Exists(const Text& path) {
  DirEntry entry;
  return FindEntry(path, &entry) == dos::kOk;
}

// The directory part of a path, up to its last separator or the drive's
// colon ("C:\FD\" of "C:\FD\A.TXT", "" of "A.TXT"); the path ends at
// its first NUL, as DOS reads it.
Text DirectoryOf(const Text& path) {
  Text text(UpToFirstNul(path));
  size_t cut = text.find_last_of("\\/:");
  return cut == Text::npos ? Text() : text.substr(0, cut + 1);
}

// A directory that a search can look into; a missing one, an unknown
// drive or a file in its place is none.
bool DirectoryExists(const Text& directory) {
  DirEntry entry;
  DosError e = FindEntry(directory + "*.*", &entry);
  return e == dos::kOk || e == dos::kNoMoreFiles;
}

// DOSBox refuses a create in a read-only directory, of a name that is a
// directory, and an open of a file its host will not let it read, with 2
// or 3, as if nothing were there; DOS says 5 (access denied), and 80 for
// an exclusive create of a name that is taken. Only a failure of 2 or 3
// is looked into: the refusal stands as it is when the name or its
// directory is really missing.
enum class Made { kExisting, kCreate, kCreateNew };  // an open or delete; a create; an exclusive one

DosError WhatDosMeans(DosError e, const Text& path, Made made) {
  if (e != dos::kFileNotFound && e != dos::kPathNotFound) return e;
  if (made == Made::kExisting) return Exists(path) ? dos::kAccessDenied : e;
  if (made == Made::kCreateNew && Exists(path)) return dos::kFileExists;
  return DirectoryExists(DirectoryOf(path)) ? dos::kAccessDenied : dos::kPathNotFound;
}

// The current directory of a drive (0 = A), without drive and leading
// backslash; empty at the root or for a drive DOS does not know.
Text CurrentDirectory(int drive) {
  char buffer[68] = {};
  Far at = ForDosToWrite(buffer, sizeof buffer - 1);
  Registers r;
  r.eax = 0x4700;
  r.edx = static_cast<uint32_t>(drive + 1);
  r.ds = at.segment;
  r.esi = at.offset;
  Dos(r);
  if (r.carry()) return Text();
  TakeFromDos(buffer, sizeof buffer - 1);
  return Text(buffer);
}

int CurrentDrive() {
  Registers r;
  r.eax = 0x1900;
  Dos(r);
  return r.al();
}

// A search that DOS is never asked for.
class RefusedSearch : public DirSearch {
 public:
  explicit RefusedSearch(DosError error) : error_(error) {}
  DosError Look(const Text&, DirEntry*) override { return error_; }

 protected:
  DosError DoNext(DirEntry*) override { return error_; }

 private:
  DosError error_;
};

// DOS's limits of a path (platform/dos_name.h), kept here too: DOSBox
// takes longer paths than DOS does, and the Linux program keeps the limits
// as DOS does. A path with its drive and root needs no call to expand.
DosError PathDosTakes(DosFileSystem& fs, const Text& path) {
  bool full = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  Text expanded = full ? path : fs.FullPath(path);
  return DosTakesPath(ResolveDosPath(expanded, 0, {})) ? dos::kOk : dos::kPathNotFound;
}

}  // namespace

DosError DosFileSystem::DoOpen(const Text& path, uint8_t mode, FileHandle* handle) {
  if (DosError e = PathDosTakes(*this, path)) return e;
  return WhatDosMeans(OpenCall(0x3D, path, mode, 0, handle), path, Made::kExisting);
}

// SHARE answers the multiplex call 1000h with AL = FFh. Asked once: it is
// loaded before any program runs, or not at all.
bool DosFileSystem::ShareLoaded() {
  if (share_ < 0) {
    Registers r;
    r.eax = 0x1000;
    Interrupt(0x2F, r);
    share_ = r.al() == 0xFF ? 1 : 0;
  }
  return share_ == 1;
}

// A sharing mode needs AH=6Ch, and means something only with SHARE
// loaded; without it the plain creates do the same, and AH=5Bh, unlike a
// refused AH=6Ch under DOSBox, costs no handle when the file exists.
bool DosFileSystem::NeedsExtendedOpen(uint8_t mode) {
  return dos::SharingOf(mode) != dos::kShareCompat && ShareLoaded();
}

DosError DosFileSystem::DoCreate(const Text& path, uint8_t mode, FileHandle* handle) {
  if (DosError e = PathDosTakes(*this, path)) return e;
  DosError e = NeedsExtendedOpen(mode) ? ExtendedOpen(path, dos::CreateMode(mode), 0x12, handle)
                                       : OpenCall(0x3C, path, 0, 0, handle);
  return Placed(WhatDosMeans(e, path, Made::kCreate), handle);
}

DosError DosFileSystem::DoCreateNew(const Text& path, uint8_t mode, FileHandle* handle) {
  if (DosError e = PathDosTakes(*this, path)) return e;
  DosError e = NeedsExtendedOpen(mode) ? ExtendedOpen(path, dos::CreateMode(mode), 0x10, handle)
                                       : OpenCall(0x5B, path, 0, 0, handle);
  return Placed(WhatDosMeans(e, path, Made::kCreateNew), handle);
}

DosError DosFileSystem::DoRead(FileHandle handle, void* buffer, size_t n, size_t* got) {
  *got = 0;
  if (handle == kNoHandle) return dos::kFileNotOpen;
  char* out = static_cast<char*>(buffer);
  Unplace(handle);
  while (*got < n) {
    size_t step = n - *got < kStep ? n - *got : kStep;
    size_t moved = 0;
    if (DosError e = TransferCall(0x3F, handle, out + *got, step, &moved)) return e;
    *got += moved;
    if (moved < step) break;  // the end of the file
  }
  return dos::kOk;
}

DosError DosFileSystem::DoWrite(FileHandle handle, const void* data, size_t n, size_t* put) {
  *put = 0;
  if (handle == kNoHandle) return dos::kFileNotOpen;
  uint32_t start = g_placed_at;
  if (handle != g_placed)
    if (DosError e = SeekCall(handle, 1, 0, &start)) return e;
  Unplace(handle);
  const char* in = static_cast<const char*>(data);
  while (*put < n) {
    size_t step = n - *put < kStep ? n - *put : kStep;
    size_t moved = 0;
    if (DosError e = TransferCall(0x40, handle, const_cast<char*>(in + *put), step, &moved))
      return e == dos::kAccessDenied || e == dos::kInvalidHandle ? e : dos::kDiskWrite;
    *put += moved;
    if (moved < step) return dos::kDiskWrite;  // the disk is full
  }
  return StoredInFull(handle, start, put);
}

// DOSBox answers a write on a full host disk as complete: its host file
// keeps the bytes in a buffer, and the write that fails later, when the
// buffer goes to the disk, loses them without a word. Asking for the
// position sends the buffer to the disk; when that fails, DOSBox puts the
// position at the file's real end. A position anywhere but where the
// write ended is the full disk that real DOS would have reported as a
// short count: short of it, *put becomes what the file really holds of
// the bytes; past it (bytes written over inside the file), how many of
// them reached the disk is unknown, and the write fails as a whole.
// A device has no position to tell.
DosError DosFileSystem::StoredInFull(FileHandle handle, uint32_t start, size_t* put) {
  uint32_t now = 0;
  if (DosError e = SeekCall(handle, 1, 0, &now)) return e;
  g_placed = handle;
  g_placed_at = now;
  if (now == start + *put || IsDevice(handle)) return dos::kOk;
  if (now < start + *put) *put = now > start ? now - start : 0;
  return dos::kDiskWrite;
}

DosError DosFileSystem::DoSeek(FileHandle handle, int64_t pos) {
  if (handle == kNoHandle) return dos::kFileNotOpen;
  Unplace(handle);
  DosError e = SeekCall(handle, 0, static_cast<uint32_t>(pos), nullptr);
  if (e == dos::kOk) {
    g_placed = handle;
    g_placed_at = static_cast<uint32_t>(pos);
  }
  return e;
}

DosError DosFileSystem::DoSize(FileHandle handle, int64_t* size) {
  if (handle == kNoHandle) return dos::kFileNotOpen;
  uint32_t here = 0, end = 0;
  Unplace(handle);
  if (DosError e = SeekCall(handle, 1, 0, &here)) return e;
  if (DosError e = SeekCall(handle, 2, 0, &end)) return e;
  // At the end already (an appending writer): nothing to put back.
  if (here != end)
    if (DosError e = SeekCall(handle, 0, here, nullptr)) return e;
  *size = end;
  return dos::kOk;
}

// INT 21h AH=68h (DOS 3.3 and later) commits the file to the disk; a DOS
// that does not know the call has nothing to commit.
DosError DosFileSystem::DoFlush(FileHandle handle) {
  if (handle == kNoHandle) return dos::kFileNotOpen;
  Registers r;
  r.eax = 0x6800;
  r.ebx = static_cast<uint16_t>(handle);
  DosError e = Call(r);
  if (e == dos::kInvalidFunction || e == dos::kOk) return dos::kOk;
  return e == dos::kInvalidHandle ? e : dos::kDiskWrite;
}

// A write of 0 bytes ends the file at the position.
DosError DosFileSystem::DoTruncate(FileHandle handle) {
  if (handle == kNoHandle) return dos::kFileNotOpen;
  Registers r;
  r.eax = 0x4000;
  r.ebx = static_cast<uint16_t>(handle);
  r.ecx = 0;
  return Call(r);
}

DosError DosFileSystem::DoClose(FileHandle handle) {
  if (handle == kNoHandle) return dos::kFileNotOpen;
  Registers r;
  r.eax = 0x3E00;
  r.ebx = static_cast<uint16_t>(handle);
  Unplace(handle);
  return Call(r);
}

DosError DosFileSystem::DoDelete(const Text& path) {
  if (DosError e = PathDosTakes(*this, path)) return e;
  AsciizPath name(path);
  Registers r;
  r.eax = 0x4100;
  r.ds = name.at().segment;
  r.edx = name.at().offset;
  return WhatDosMeans(Call(r), path, Made::kExisting);
}

// DOS refuses a rename onto an existing name with 5, as it refuses a
// read-only one; the contract has 80 for the first.
DosError DosFileSystem::DoRename(const Text& from, const Text& to) {
  if (DosError e = PathDosTakes(*this, from)) return e;
  if (DosError e = PathDosTakes(*this, to)) return e;
  if (Exists(to)) return dos::kFileExists;
  AsciizPath old_name(from), new_name(to, 1);
  Registers r;
  r.eax = 0x5600;
  r.ds = old_name.at().segment;
  r.edx = old_name.at().offset;
  r.es = new_name.at().segment;
  r.edi = new_name.at().offset;
  DosError e = Call(r);
  if (e == dos::kAccessDenied && Exists(to)) return dos::kFileExists;
  // DOSBox says 2 for a target directory that is not there, where DOS says 3.
  if (e == dos::kFileNotFound && Exists(from) && !DirectoryExists(DirectoryOf(to))) return dos::kPathNotFound;
  return e;
}

std::unique_ptr<DirSearch> DosFileSystem::DoSearch(const Text& pattern, uint8_t attr_mask) {
  if (DosError e = PathDosTakes(*this, pattern)) return std::make_unique<RefusedSearch>(e);
  return std::make_unique<DosDirSearch>(pattern, attr_mask);
}

// As the host expands it: the drive (the current one unless named), its
// current directory unless the path is rooted, "." and ".." applied, a
// trailing backslash kept, all in upper case.
// DOS keeps a current directory for every drive: a relative path goes on
// from that of the drive it names.
Text DosFileSystem::FullPath(const Text& path) {
  const int drive = ResolveDosPath(path, CurrentDrive(), {}).drive;
  const auto current_dir = SplitComponents(CurrentDirectory(drive), kDosSeparators);
  return DosFullPathText(ResolveDosPath(path, drive, current_dir));
}

}  // namespace fc::dosx
