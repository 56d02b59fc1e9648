#include "platform/memory/file_system.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/ascii.h"
#include "platform/share_modes.h"
#include "platform/wildcard.h"

namespace fc {

class MemoryDirSearch : public DirSearch {
 public:
  MemoryDirSearch(const MemoryFileSystem& fs, std::string dir_key, std::string pattern, uint8_t mask,
                  DosError failure)
      : fs_(fs), dir_key_(std::move(dir_key)), pattern_(std::move(pattern)), mask_(mask), failure_(failure) {}

  DosError DoNext(DirEntry* entry) override {
    if (failure_) return failure_;
    if ((dir_key_.size() > 2 && !IsDir(dir_key_)) || !fs_.nodes_.count(DriveKey()))
      return dos::kPathNotFound;
    if (done_) return dos::kNoMoreFiles;
    const std::string prefix = dir_key_ + "\\";
    auto it = started_ ? fs_.nodes_.upper_bound(last_) : fs_.nodes_.lower_bound(prefix);
    started_ = true;
    for (; it != fs_.nodes_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
      last_ = it->first;
      if (it->first.find('\\', prefix.size()) != std::string::npos) continue;  // deeper level
      const std::string& name = it->second.name;
      // As on the host, the filter sees each name before the entry is looked at.
      if (!MatchesDosPattern(pattern_, name) || !Wanted(name)) continue;
      uint8_t attrs = 0;
      int64_t size = 0;
      Describe(it->first, &attrs, &size);
      uint8_t special = attrs & (dos::kAttrHidden | dos::kAttrSystem | dos::kAttrDirectory);
      if ((special & ~mask_) != 0) continue;
      entry->name = name;
      entry->attributes = attrs;
      entry->size = size;
      return dos::kOk;
    }
    done_ = true;
    return dos::kNoMoreFiles;
  }

  DosError Look(const Text& name, DirEntry* entry) override {
    if (failure_) return failure_;
    if ((dir_key_.size() > 2 && !IsDir(dir_key_)) || !fs_.nodes_.count(DriveKey()))
      return dos::kPathNotFound;
    const std::string key = dir_key_ + "\\" + AsciiUpper(name);
    auto it = fs_.nodes_.find(key);
    if (it == fs_.nodes_.end() || HasWildcards(name)) return dos::kNoMoreFiles;
    uint8_t attrs = 0;
    int64_t size = 0;
    Describe(key, &attrs, &size);
    uint8_t special = attrs & (dos::kAttrHidden | dos::kAttrSystem | dos::kAttrDirectory);
    if ((special & ~mask_) != 0) return dos::kNoMoreFiles;
    entry->name = it->second.name;
    entry->attributes = attrs;
    entry->size = size;
    return dos::kOk;
  }

 private:
  // What the host shows for the entry: a link followed; a FIFO, device or
  // dangling link as a system entry of no size; a file without attributes
  // of its own as archive.
  void Describe(std::string key, uint8_t* attrs, int64_t* size) const {
    const MemoryFileSystem::Node* node = fs_.Reached(&key);
    if (!node || node->special) {
      *attrs = dos::kAttrSystem;
      *size = 0;
      return;
    }
    *attrs = node->directory ? dos::kAttrDirectory : (node->attributes == 0 ? dos::kAttrArchive : node->attributes);
    *size = node->directory ? 0 : node->huge_size >= 0 ? node->huge_size : static_cast<int64_t>(node->data.size());
  }
  bool IsDir(const std::string& key) const {
    auto it = fs_.nodes_.find(key);
    return it != fs_.nodes_.end() && it->second.directory;
  }
  std::string DriveKey() const { return dir_key_.substr(0, 2); }

  const MemoryFileSystem& fs_;
  std::string dir_key_;
  std::string pattern_;
  uint8_t mask_;
  DosError failure_;  // an injected fault of the search, or 0
  bool started_ = false;
  bool done_ = false;
  std::string last_;
};

MemoryFileSystem::MemoryFileSystem() { AddDrive('C'); }

void MemoryFileSystem::AddDrive(char letter) {
  Node root;
  root.directory = true;
  root.name = std::string(1, AsciiUpper(letter)) + ":";
  nodes_[root.name] = root;
}

DosPath MemoryFileSystem::Resolve(const Text& path) const {
  return ResolveDosPath(path, current_drive_, current_dir_);
}

std::string MemoryFileSystem::Key(const DosPath& where) {
  std::string key{DriveLetter(where.drive), ':'};
  for (const std::string& part : where.parts) key += "\\" + AsciiUpper(part);
  return key;
}

std::string MemoryFileSystem::ParentKey(const std::string& key) {
  size_t slash = key.rfind('\\');
  return slash == std::string::npos ? key : key.substr(0, slash);
}

std::string MemoryFileSystem::NameOf(const DosPath& where) {
  return where.parts.empty() ? std::string() : where.parts.back();
}

void MemoryFileSystem::AddDir(const Text& path) {
  const DosPath where = Resolve(path);
  std::string walk{DriveLetter(where.drive), ':'};
  if (!nodes_.count(walk)) AddDrive(walk[0]);
  for (const std::string& part : where.parts) {
    walk += "\\" + AsciiUpper(part);
    auto& node = nodes_[walk];
    if (node.name.empty()) {
      node.directory = true;
      node.name = AsciiUpper(part);
    }
  }
  // Keep the spelling of the last component as given.
  if (!where.parts.empty()) nodes_[walk].name = NameOf(where);
}

void MemoryFileSystem::AddFile(const Text& path, const std::string& bytes, uint8_t attributes) {
  const DosPath where = Resolve(path);
  auto key = Key(where);
  std::string parent = ParentKey(key);
  if (parent.size() > 2) AddDir(parent);
  else if (!nodes_.count(parent)) AddDrive(parent[0]);
  Node node;
  node.name = NameOf(where);
  node.data = bytes;
  node.attributes = attributes;
  nodes_[key] = node;
}

void MemoryFileSystem::AddSpecial(const Text& path) {
  AddFile(path, "");
  nodes_[Key(path)].special = true;
}

void MemoryFileSystem::AddSymlink(const Text& path, const Text& target) {
  AddFile(path, "");
  Node& node = nodes_[Key(path)];
  node.symlink = true;
  node.link_key = Key(target);
}

void MemoryFileSystem::AddHugeFile(const Text& path, int64_t size) {
  AddFile(path, "");
  nodes_[Key(path)].huge_size = size;
}

bool MemoryFileSystem::Exists(const Text& path) const { return nodes_.count(Key(path)) != 0; }

std::optional<std::string> MemoryFileSystem::FileBytes(const Text& path) const {
  auto it = nodes_.find(Key(path));
  if (it == nodes_.end() || it->second.directory) return std::nullopt;
  return it->second.data;
}

std::vector<Text> MemoryFileSystem::List(const Text& dir) const {
  std::vector<Text> names;
  std::string prefix = Key(dir) + "\\";
  for (auto it = nodes_.lower_bound(prefix);
       it != nodes_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
    if (it->first.find('\\', prefix.size()) == std::string::npos) names.push_back(it->second.name);
  return names;
}

std::map<Text, std::string> MemoryFileSystem::AllFiles() const {
  std::map<Text, std::string> files;
  std::function<void(const Text&)> walk = [&](const Text& dir) {
    for (const Text& name : List(dir + "\\")) {
      Text path = dir + "\\" + name;
      if (auto bytes = FileBytes(path))
        files[path] = *bytes;
      else
        walk(path);
    }
  };
  for (char drive = 'A'; drive <= 'Z'; ++drive) walk(Text{drive, ':'});
  return files;
}

void MemoryFileSystem::SetCurrentDirectory(const Text& dos_dir) {
  DosPath where = Resolve(dos_dir);
  current_drive_ = where.drive;
  current_dir_ = std::move(where.parts);
}

void MemoryFileSystem::Hold(const Text& path, int opens) { nodes_[Key(path)].held_opens = opens; }

void MemoryFileSystem::Release(const Text& path) { nodes_[Key(path)].held_opens = 0; }

void MemoryFileSystem::FailNth(Op op, const Text& path_part, int nth, DosError error) {
  faults_.push_back(Fault{op, AsciiUpper(path_part), nth, error});
}

void MemoryFileSystem::BreakAtNth(Op op, const Text& path_part, int nth) {
  faults_.push_back(Fault{op, AsciiUpper(path_part), nth, dos::kOk, true});
}

DosError MemoryFileSystem::InjectedFault(Op op, const std::string& key) {
  for (auto& f : faults_) {
    if (f.op != op || key.find(f.path_part) == std::string::npos) continue;
    if (++f.seen != f.nth) continue;
    if (!f.raises_break) return f.error;
    if (break_flag) *break_flag = true;
  }
  return dos::kOk;
}

DosError MemoryFileSystem::CheckParent(const std::string& key) const {
  auto it = nodes_.find(ParentKey(key));
  if (it == nodes_.end() || !it->second.directory) return dos::kPathNotFound;
  return dos::kOk;
}

const MemoryFileSystem::Node* MemoryFileSystem::Reached(std::string* key) const {
  auto it = nodes_.find(*key);
  if (it != nodes_.end() && it->second.symlink) {
    if (LeadsOutside(it->second)) return nullptr;
    *key = it->second.link_key;
    it = nodes_.find(*key);
  }
  return it == nodes_.end() || it->second.symlink ? nullptr : &it->second;
}

bool MemoryFileSystem::LeadsOutside(const Node& link) const {
  // A link to nothing leads nowhere: it stays a dangling one.
  return !link.link_key.empty() && outside_drives.count(link.link_key[0]) > 0 && nodes_.count(link.link_key) > 0;
}

DosError MemoryFileSystem::OpenRefusal(const Node& node, bool writes) {
  if (node.directory || node.special || (writes && node.symlink)) return dos::kAccessDenied;
  if (writes && (node.attributes & dos::kAttrReadOnly)) return dos::kAccessDenied;
  if (node.huge_size >= 0) return dos::kAccessDenied;  // 4 GiB or more: no DOS file
  return dos::kOk;
}

bool MemoryFileSystem::SharingAllows(const std::string& key, uint8_t mode) const {
  const ShareClaim wanted = ClaimOf(mode);
  for (auto& [h, f] : handles_)
    if (f.key == key && Collides(wanted, ClaimOf(f.mode))) return false;
  return true;
}

DosError MemoryFileSystem::SharingRefusal(Node& node, const std::string& key, uint8_t mode) {
  if (node.held_opens != 0) {
    if (node.held_opens > 0) --node.held_opens;
    return dos::kSharingViolation;
  }
  return SharingAllows(key, mode) ? dos::kOk : dos::kSharingViolation;
}

DosError MemoryFileSystem::NewHandle(const std::string& key, uint8_t mode, FileHandle* handle) {
  if (handles_.size() >= max_open_handles) return dos::kTooManyOpenFiles;
  FileHandle h = next_handle_++;
  handles_[h] = OpenFile{key, mode, 0};
  *handle = h;
  return dos::kOk;
}

MemoryFileSystem::OpenFile* MemoryFileSystem::Find(FileHandle handle) {
  auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : &it->second;
}

DosError MemoryFileSystem::DoOpen(const Text& path, uint8_t mode, FileHandle* handle) {
  *handle = kNoHandle;
  auto key = Key(path);
  if (DosError e = InjectedFault(Op::kOpen, key)) return e;
  if (DosError e = CheckParent(key)) return e;
  auto it = nodes_.find(key);
  if (it == nodes_.end()) return dos::kFileNotFound;
  const bool writes = ClaimOf(mode).writes;
  // Only a reading open follows a link at the end of the path.
  if (it->second.symlink && !writes) {
    if (LeadsOutside(it->second)) return dos::kAccessDenied;
    key = it->second.link_key;
    it = nodes_.find(key);
    if (it == nodes_.end() || it->second.symlink) return dos::kFileNotFound;
  }
  Node& node = it->second;
  if (DosError e = OpenRefusal(node, writes)) return e;
  if (DosError e = SharingRefusal(node, key, mode)) return e;
  return NewHandle(key, mode, handle);
}

DosError MemoryFileSystem::DoCreate(const Text& path, uint8_t mode, FileHandle* handle) {
  mode = dos::CreateMode(mode);
  *handle = kNoHandle;
  const DosPath where = Resolve(path);
  auto key = Key(where);
  if (DosError e = InjectedFault(Op::kCreate, key)) return e;
  if (DosError e = CheckParent(key)) return e;
  auto it = nodes_.find(key);
  if (it != nodes_.end()) {
    if (DosError e = OpenRefusal(it->second, true)) return e;
    if (DosError e = SharingRefusal(it->second, key, mode)) return e;
    it->second.data.clear();
  } else {
    Node node;
    node.name = NameOf(where);
    nodes_[key] = node;
  }
  return NewHandle(key, mode, handle);
}

DosError MemoryFileSystem::DoCreateNew(const Text& path, uint8_t mode, FileHandle* handle) {
  mode = dos::CreateMode(mode);
  *handle = kNoHandle;
  const DosPath where = Resolve(path);
  auto key = Key(where);
  if (DosError e = InjectedFault(Op::kCreate, key)) return e;
  if (DosError e = CheckParent(key)) return e;
  if (nodes_.count(key)) return dos::kFileExists;  // any entry, a dangling link too
  Node node;
  node.name = NameOf(where);
  nodes_[key] = node;
  return NewHandle(key, mode, handle);
}

DosError MemoryFileSystem::DoRead(FileHandle handle, void* buffer, size_t n, size_t* got) {
  *got = 0;
  OpenFile* f = Find(handle);
  if (!f) return NotOpenError(handle);
  if (DosError e = InjectedFault(Op::kRead, f->key)) return e;
  if (!ClaimOf(f->mode).reads) return dos::kAccessDenied;
  const std::string& data = nodes_[f->key].data;
  if (f->pos < data.size()) {
    size_t count = std::min(n, data.size() - f->pos);
    std::memcpy(buffer, data.data() + f->pos, count);
    *got = count;
    f->pos += static_cast<uint32_t>(count);
  }
  return dos::kOk;
}

DosError MemoryFileSystem::DoWrite(FileHandle handle, const void* data, size_t n, size_t* put) {
  *put = 0;
  OpenFile* f = Find(handle);
  if (!f) return NotOpenError(handle);
  if (DosError e = InjectedFault(Op::kWrite, f->key)) return e;
  if (!ClaimOf(f->mode).writes) return dos::kAccessDenied;
  std::string& bytes = nodes_[f->key].data;
  // As on a real disk, bytes written over existing data need no room;
  // only what the file grows by is taken from disk_free. A test disk holds
  // at most kMaxFileBytes in one file (a position far beyond the end, as
  // after a seek to a negative place, meets a full disk).
  constexpr size_t kMaxFileBytes = size_t{64} << 20;
  if (f->pos > kMaxFileBytes) return dos::kDiskWrite;
  const size_t gap = f->pos > bytes.size() ? f->pos - bytes.size() : 0;
  const size_t overwrite = f->pos < bytes.size() ? bytes.size() - f->pos : 0;
  int64_t room = std::max<int64_t>(disk_free, 0);
  room = std::min<int64_t>(room, static_cast<int64_t>(kMaxFileBytes - f->pos));
  if (static_cast<int64_t>(gap) > room) return dos::kDiskWrite;
  size_t count = std::min<size_t>(n, overwrite + static_cast<size_t>(room - static_cast<int64_t>(gap)));
  if (bytes.size() < f->pos + count) bytes.resize(f->pos + count, '\0');
  std::memcpy(bytes.data() + f->pos, data, count);
  const size_t grown = gap + (count > overwrite ? count - overwrite : 0);
  f->pos += static_cast<uint32_t>(count);
  if (disk_free != INT64_MAX) disk_free -= static_cast<int64_t>(grown);
  *put = count;
  return count < n ? dos::kDiskWrite : dos::kOk;
}

DosError MemoryFileSystem::DoSeek(FileHandle handle, int64_t pos) {
  OpenFile* f = Find(handle);
  if (!f) return NotOpenError(handle);
  if (DosError e = InjectedFault(Op::kSeek, f->key)) return e;
  f->pos = static_cast<uint32_t>(pos);
  return dos::kOk;
}

DosError MemoryFileSystem::DoSize(FileHandle handle, int64_t* size) {
  OpenFile* f = Find(handle);
  if (!f) return NotOpenError(handle);
  if (DosError e = InjectedFault(Op::kSize, f->key)) return e;
  *size = static_cast<int64_t>(nodes_[f->key].data.size());
  return dos::kOk;
}

DosError MemoryFileSystem::DoTruncate(FileHandle handle) {
  OpenFile* f = Find(handle);
  if (!f) return NotOpenError(handle);
  if (DosError e = InjectedFault(Op::kTruncate, f->key)) return e;
  if (!ClaimOf(f->mode).writes) return dos::kAccessDenied;
  std::string& bytes = nodes_[f->key].data;
  if (f->pos < bytes.size()) {
    if (disk_free != INT64_MAX) disk_free += static_cast<int64_t>(bytes.size() - f->pos);
    bytes.resize(f->pos);
  }
  return dos::kOk;
}

DosError MemoryFileSystem::DoFlush(FileHandle handle) {
  OpenFile* f = Find(handle);
  if (!f) return NotOpenError(handle);
  return InjectedFault(Op::kFlush, f->key);
}

DosError MemoryFileSystem::DoClose(FileHandle handle) {
  OpenFile* f = Find(handle);
  if (!f) return NotOpenError(handle);
  DosError e = InjectedFault(Op::kClose, f->key);
  handles_.erase(handle);
  return e;
}

DosError MemoryFileSystem::DoDelete(const Text& path) {
  auto key = Key(path);
  if (DosError e = InjectedFault(Op::kDelete, key)) return e;
  if (DosError e = CheckParent(key)) return e;
  auto it = nodes_.find(key);
  if (it == nodes_.end()) return dos::kFileNotFound;
  const Node& node = it->second;
  if (node.directory || node.special || node.symlink || (node.attributes & dos::kAttrReadOnly))
    return dos::kAccessDenied;
  // DOS with SHARE refuses to delete a file that another open holds: a
  // sharing refusal, which ends when the other lets go.
  if (node.held_opens != 0) return dos::kSharingViolation;
  for (auto& [h, f] : handles_)
    if (f.key == key) return dos::kSharingViolation;
  nodes_.erase(it);
  return dos::kOk;
}

DosError MemoryFileSystem::DoRename(const Text& from, const Text& to) {
  const DosPath target = Resolve(to);
  auto from_key = Key(from);
  auto to_key = Key(target);
  if (DosError e = InjectedFault(Op::kRename, from_key)) return e;
  if (DosError e = CheckParent(from_key)) return e;
  if (DosError e = CheckParent(to_key)) return e;
  auto it = nodes_.find(from_key);
  if (it == nodes_.end()) return dos::kFileNotFound;
  if (nodes_.count(to_key)) return dos::kFileExists;
  if (from_key[0] != to_key[0]) return dos::kNotSameDevice;
  Node node = it->second;
  node.name = NameOf(target);
  nodes_.erase(it);
  nodes_[to_key] = node;
  for (auto& [h, f] : handles_)
    if (f.key == from_key) f.key = to_key;
  return dos::kOk;
}

std::unique_ptr<DirSearch> MemoryFileSystem::DoSearch(const Text& pattern, uint8_t attr_mask) {
  DosPath dir = Resolve(pattern);
  std::string name = TakeSearchName(dir);
  DosError failure = InjectedFault(Op::kSearch, Key(dir) + "\\" + AsciiUpper(name));
  return std::make_unique<MemoryDirSearch>(*this, Key(dir), name, attr_mask, failure);
}

Text MemoryFileSystem::FullPath(const Text& path) { return DosFullPathText(Resolve(path)); }

}  // namespace fc
