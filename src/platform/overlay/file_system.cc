#include "platform/overlay/file_system.h"

#include <algorithm>
#include <cstring>

#include "platform/ascii.h"
#include "platform/wildcard.h"

namespace fc {
namespace {

size_t LastSeparator(const Text& path) {
  size_t at = path.find_last_of("\\/");
  return at == Text::npos ? 0 : at + 1;
}

// A file up to this size is told whole in the changes; a larger one from
// a page in front of the first byte the run changed, for so many bytes
// more than the run wrote.
constexpr int64_t kToldWhole = 1 << 20;
constexpr int64_t kPage = 4096;

int64_t PageBelow(int64_t pos) { return pos / kPage * kPage; }

uint8_t ReadWriteWithSharingOf(uint8_t mode) { return static_cast<uint8_t>(dos::SharingOf(mode) | dos::kAccessReadWrite); }

}  // namespace

// A search of the files underneath, seen through the overlay: a file the
// run has changed shows with its new size, one it deleted or renamed away
// not at all, and the files it created follow those underneath.
class OverlaySearch : public DirSearch {
 public:
  OverlaySearch(OverlayFileSystem& overlay, std::unique_ptr<DirSearch> base, Text dir_key, Text name_pattern)
      : overlay_(overlay), base_(std::move(base)), dir_key_(std::move(dir_key)), pattern_(std::move(name_pattern)) {}

 protected:
  DosError DoNext(DirEntry* entry) override {
    if (failure_) return Failed(failure_);
    if (!started_) {
      started_ = true;
      // The base reads attributes only of the names wanted here, and of
      // those the overlay knows, so that they can be passed over.
      base_->OnlyNames([this](std::string_view name) { return Wanted(name) || Known(name); });
    }
    while (!base_done_) {
      DirEntry found;
      FileStatus rc = base_->Next(&found);
      if (rc != dos::kOk) {
        base_done_ = true;
        base_missing_ = rc == dos::kPathNotFound;
        // A search that failed in itself (an I/O error, memory or handles
        // run out) says nothing of the names: the dry run fails as the
        // run would.
        if (rc != dos::kNoMoreFiles && rc != dos::kFileNotFound && !base_missing_) return Failed(rc);
        break;
      }
      Text key = dir_key_ + AsciiUpper(found.name);
      if (const OverlayFileSystem::Entry* e = overlay_.Find(key)) {
        listed_.push_back(key);
        if (!e->exists) continue;
        found.size = e->data.size();
      }
      if (!Wanted(found.name)) continue;
      *entry = found;
      return dos::kOk;
    }
    return NextCreated(entry);
  }

 public:
  // A name the run deleted or renamed away is not there; one it changed
  // has its new size; one it created is a plain file with the archive bit.
  DosError Look(const Text& name, DirEntry* entry) override {
    if (failure_) return failure_;
    const Text key = dir_key_ + AsciiUpper(name);
    const OverlayFileSystem::Entry* e = overlay_.Find(key);
    if (e && !e->exists) return dos::kNoMoreFiles;
    DirEntry found;
    DosError rc = base_->Look(name, &found);
    if (rc == dos::kOk) {
      if (e) found.size = static_cast<int64_t>(e->data.size());
      *entry = found;
      return dos::kOk;
    }
    if (!e) return rc;
    *entry = {name, dos::kAttrArchive, static_cast<int64_t>(e->data.size())};
    return dos::kOk;
  }

 private:
  bool Known(std::string_view name) const { return overlay_.Find(dir_key_ + AsciiUpper(Text(name))) != nullptr; }

  // A failure of the search underneath ends this one: it stays its answer,
  // with the host's words for it.
  DosError Failed(const FileStatus& failure) {
    failure_ = failure;
    Explain(std::string(failure.host_detail()));
    return failure.code();
  }

  // The files of this directory that exist only in the overlay, as plain
  // files with the archive bit, as DOS makes a new file.
  DosError NextCreated(DirEntry* entry) {
    if (!created_listed_) {
      created_listed_ = true;
      for (const auto& [key, e] : overlay_.entries_) {
        if (!e.exists || key.compare(0, dir_key_.size(), dir_key_) != 0) continue;
        if (key.find_first_of("\\/", dir_key_.size()) != Text::npos) continue;
        if (std::find(listed_.begin(), listed_.end(), key) != listed_.end()) continue;
        Text name = e.path.substr(LastSeparator(e.path));
        if (MatchesDosPattern(pattern_, name)) created_.push_back({name, dos::kAttrArchive, e.data.size()});
      }
    }
    while (next_created_ < created_.size()) {
      const DirEntry& e = created_[next_created_++];
      if (!Wanted(e.name)) continue;
      *entry = e;
      return dos::kOk;
    }
    return base_missing_ && created_.empty() ? dos::kPathNotFound : dos::kNoMoreFiles;
  }

  OverlayFileSystem& overlay_;
  std::unique_ptr<DirSearch> base_;
  Text dir_key_;
  Text pattern_;
  bool started_ = false;
  bool base_done_ = false;
  FileStatus failure_;
  bool base_missing_ = false;
  std::vector<Text> listed_;
  bool created_listed_ = false;
  std::vector<DirEntry> created_;
  size_t next_created_ = 0;
};

OverlayFileSystem::~OverlayFileSystem() {
  for (auto& [handle, open] : open_)
    if (open.base != kNoHandle) base_.Close(open.base);
}

Text OverlayFileSystem::KeyOf(const Text& path) { return AsciiUpper(base_.FullPath(path)); }

OverlayFileSystem::Entry* OverlayFileSystem::Find(const Text& key) {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

// The run's own mode meets underneath what the run would meet (a sharing
// refusal, a refused permission), and then the file is kept open only for
// reading, denying nothing: a dry run writes nothing, so it never keeps a
// real run waiting for a file, nor makes one give a history entry up.
FileStatus OverlayFileSystem::OpenUnderneath(const Text& path, uint8_t mode, FileHandle* handle) {
  FileStatus rc = base_.Open(path, mode, handle);
  if (rc != dos::kOk || mode == dos::kModeReadDenyNone) return rc;
  base_.Close(*handle);
  *handle = kNoHandle;
  return base_.Open(path, dos::kModeReadDenyNone, handle);
}

FileStatus OverlayFileSystem::Adopt(const Text& path, const Text& key, uint8_t mode, FileHandle* base_handle) {
  FileHandle handle = kNoHandle;
  FileStatus rc = OpenUnderneath(path, mode, &handle);
  if (rc != dos::kOk) return rc;
  int64_t size = 0;
  if (FileStatus sized = base_.Size(handle, &size); sized != dos::kOk) {
    base_.Close(handle);
    return sized;
  }
  Entry e;
  e.path = base_.FullPath(path);
  e.existed = e.exists = e.underneath = true;
  e.before_size = size;
  e.data = OverlayContents(e.path, size);
  entries_[key] = std::move(e);
  *base_handle = handle;
  return dos::kOk;
}

DosError OverlayFileSystem::ReadUnderneath(const OverlayContents& contents, const OpenFile* via, int64_t pos,
                                           char* out, size_t n, size_t* got) const {
  *got = 0;
  bool own = via != nullptr && via->base != kNoHandle && via->access != dos::kAccessWrite &&
             AsciiUpper(contents.source()) == via->key;
  FileHandle handle = own ? via->base : kNoHandle;
  if (!own) {
    if (DosError rc = base_.Open(contents.source(), dos::kModeReadDenyNone, &handle); rc != dos::kOk) return rc;
  }
  DosError rc = base_.Seek(handle, pos);
  if (rc == dos::kOk) rc = base_.Read(handle, out, n, got);
  if (!own) base_.Close(handle);
  return rc;
}

std::string OverlayFileSystem::Bytes(const OverlayContents& contents, int64_t from, int64_t to) const {
  std::string bytes(static_cast<size_t>(std::max<int64_t>(0, std::min(to, contents.size()) - from)), '\0');
  size_t got = 0;
  contents.Read(from, bytes.data(), bytes.size(), &got, [&](int64_t pos, char* out, size_t n, size_t* part) {
    return ReadUnderneath(contents, nullptr, pos, out, n, part);
  });
  bytes.resize(got);
  return bytes;
}

FileStatus OverlayFileSystem::BaseLookup(const Text& path, DirEntry* found) {
  FileStatus rc = base_.Search(path, dos::kAttrAny)->Next(found);
  if (rc == dos::kNoMoreFiles) return dos::kFileNotFound;
  return rc;
}

FileHandle OverlayFileSystem::NewHandle(const Text& key, uint8_t mode, FileHandle base_handle) {
  FileHandle handle = next_handle_++;
  open_[handle] = OpenFile{key, 0, dos::AccessOf(mode), base_handle};
  return handle;
}

OverlayFileSystem::OpenFile* OverlayFileSystem::FindOpen(FileHandle handle) {
  auto it = open_.find(handle);
  return it == open_.end() ? nullptr : &it->second;
}

DosError OverlayFileSystem::BadHandle(FileHandle handle) const {
  return handle == kNoHandle || closed_.count(handle) ? dos::kFileNotOpen : dos::kInvalidHandle;
}

void OverlayFileSystem::MarkChanged(Entry& entry) {
  if (entry.changed_at == 0) entry.changed_at = ++changes_;
}

DosError OverlayFileSystem::DoOpen(const Text& path, uint8_t mode, FileHandle* handle) {
  Text key = KeyOf(path);
  FileHandle base_handle = kNoHandle;
  Entry* e = Find(key);
  if (e == nullptr) {
    FileStatus rc = Adopt(path, key, mode, &base_handle);
    if (rc != dos::kOk) return Passed(rc);
  } else if (!e->exists) {
    return dos::kFileNotFound;
  } else if (e->underneath) {
    // Still the file underneath: others' sharing modes apply as they would.
    FileStatus rc = OpenUnderneath(path, mode, &base_handle);
    if (rc != dos::kOk && rc != dos::kFileNotFound) return Passed(rc);
  }
  *handle = NewHandle(key, mode, base_handle);
  return dos::kOk;
}

DosError OverlayFileSystem::DoCreate(const Text& path, uint8_t mode, FileHandle* handle) {
  Text key = KeyOf(path);
  FileHandle base_handle = kNoHandle;
  Entry* e = Find(key);
  if (e == nullptr) {
    // An existing file is emptied only once its sharing allows this open;
    // none underneath (2, not 3: its directory is there) is a new one.
    FileStatus rc = Adopt(path, key, ReadWriteWithSharingOf(mode), &base_handle);
    if (rc == dos::kFileNotFound) {
      Entry created;
      created.path = base_.FullPath(path);
      entries_[key] = std::move(created);
    } else if (rc != dos::kOk) {
      return Passed(rc);
    }
    e = Find(key);
  } else if (e->underneath) {
    FileStatus rc = OpenUnderneath(path, ReadWriteWithSharingOf(mode), &base_handle);
    if (rc != dos::kOk && rc != dos::kFileNotFound) return Passed(rc);
  }
  e->exists = true;
  e->data = OverlayContents();
  MarkChanged(*e);
  *handle = NewHandle(key, dos::kAccessReadWrite, base_handle);
  return dos::kOk;
}

DosError OverlayFileSystem::DoCreateNew(const Text& path, uint8_t, FileHandle* handle) {
  Text key = KeyOf(path);
  Entry* e = Find(key);
  if (e != nullptr && e->exists) return dos::kFileExists;
  if (e == nullptr) {
    DirEntry found;
    FileStatus rc = BaseLookup(path, &found);
    if (rc == dos::kOk) return dos::kFileExists;
    if (rc != dos::kFileNotFound) return Passed(rc);
    Entry created;
    created.path = base_.FullPath(path);
    e = &(entries_[key] = std::move(created));
  }
  e->exists = true;
  e->underneath = false;
  e->data = OverlayContents();
  MarkChanged(*e);
  *handle = NewHandle(key, dos::kAccessReadWrite, kNoHandle);
  return dos::kOk;
}

DosError OverlayFileSystem::DoRead(FileHandle handle, void* buffer, size_t n, size_t* got) {
  *got = 0;
  OpenFile* open = FindOpen(handle);
  if (open == nullptr) return BadHandle(handle);
  if (open->access == dos::kAccessWrite) return dos::kAccessDenied;
  const OverlayContents& data = entries_[open->key].data;
  DosError rc = data.Read(open->pos, static_cast<char*>(buffer), n, got,
                          [&](int64_t pos, char* out, size_t count, size_t* part) {
                            return ReadUnderneath(data, open, pos, out, count, part);
                          });
  open->pos += static_cast<uint32_t>(*got);
  return rc;
}

DosError OverlayFileSystem::DoWrite(FileHandle handle, const void* bytes, size_t n, size_t* put) {
  *put = 0;
  OpenFile* open = FindOpen(handle);
  if (open == nullptr) return BadHandle(handle);
  if (open->access == dos::kAccessRead) return dos::kAccessDenied;
  if (n == 0) return dos::kOk;
  Entry& e = entries_[open->key];
  e.data.Write(open->pos, std::string_view(static_cast<const char*>(bytes), n));
  open->pos += static_cast<uint32_t>(n);
  *put = n;
  MarkChanged(e);
  return dos::kOk;
}

DosError OverlayFileSystem::DoSeek(FileHandle handle, int64_t pos) {
  OpenFile* open = FindOpen(handle);
  if (open == nullptr) return BadHandle(handle);
  open->pos = static_cast<uint32_t>(pos);  // as DOS: unsigned 32 bits
  return dos::kOk;
}

DosError OverlayFileSystem::DoSize(FileHandle handle, int64_t* size) {
  OpenFile* open = FindOpen(handle);
  if (open == nullptr) return BadHandle(handle);
  *size = entries_[open->key].data.size();
  return dos::kOk;
}

DosError OverlayFileSystem::DoFlush(FileHandle handle) {
  return FindOpen(handle) == nullptr ? BadHandle(handle) : dos::kOk;
}

DosError OverlayFileSystem::DoTruncate(FileHandle handle) {
  OpenFile* open = FindOpen(handle);
  if (open == nullptr) return BadHandle(handle);
  if (open->access == dos::kAccessRead) return dos::kAccessDenied;
  Entry& e = entries_[open->key];
  e.data.Truncate(open->pos);
  MarkChanged(e);
  return dos::kOk;
}

DosError OverlayFileSystem::DoClose(FileHandle handle) {
  OpenFile* open = FindOpen(handle);
  if (open == nullptr) return BadHandle(handle);
  if (open->base != kNoHandle) base_.Close(open->base);
  open_.erase(handle);
  closed_.insert(handle);
  return dos::kOk;
}

DosError OverlayFileSystem::DoDelete(const Text& path) {
  Text key = KeyOf(path);
  // A file that is open is not deleted, as the file systems underneath
  // refuse it.
  for (const auto& [handle, open] : open_)
    if (open.key == key) return dos::kAccessDenied;
  Entry* e = Find(key);
  if (e == nullptr) {
    DirEntry found;
    FileStatus rc = BaseLookup(path, &found);
    if (rc != dos::kOk) return Passed(rc);
    if (found.attributes & (dos::kAttrDirectory | dos::kAttrReadOnly)) return dos::kAccessDenied;
    Entry gone;
    gone.path = base_.FullPath(path);
    gone.existed = gone.exists = true;
    gone.before_size = found.size;
    gone.data = OverlayContents(gone.path, found.size);
    e = &(entries_[key] = std::move(gone));
  } else if (!e->exists) {
    return dos::kFileNotFound;
  }
  e->last_contents = std::move(e->data);
  e->data = OverlayContents();
  e->exists = false;
  e->underneath = false;
  MarkChanged(*e);
  return dos::kOk;
}

DosError OverlayFileSystem::DoRename(const Text& from, const Text& to) {
  Text from_key = KeyOf(from);
  Text to_key = KeyOf(to);
  if (from_key.compare(0, 2, to_key, 0, 2) != 0) return dos::kNotSameDevice;
  DirEntry found;
  Entry* target = Find(to_key);
  if (target != nullptr) {
    if (target->exists) return dos::kFileExists;
  } else {
    FileStatus rc = BaseLookup(to, &found);
    if (rc == dos::kOk) return dos::kFileExists;
    if (rc != dos::kFileNotFound) return Passed(rc);  // no such directory
  }
  Entry* source = Find(from_key);
  if (source == nullptr) {
    FileStatus rc = BaseLookup(from, &found);
    if (rc != dos::kOk) return Passed(rc);
    FileHandle reader = kNoHandle;
    rc = Adopt(from, from_key, dos::kModeReadDenyNone, &reader);
    if (rc != dos::kOk) return Passed(rc);
    base_.Close(reader);
    source = Find(from_key);
  } else if (!source->exists) {
    return dos::kFileNotFound;
  }
  if (target == nullptr) {
    Entry created;
    created.path = base_.FullPath(to);
    target = &(entries_[to_key] = std::move(created));
  }
  target->exists = true;
  target->underneath = false;
  target->data = source->data;
  MarkChanged(*source);
  MarkChanged(*target);
  source->last_contents = std::move(source->data);
  source->data = OverlayContents();
  source->renamed_to = target->path;
  source->exists = false;
  source->underneath = false;
  return dos::kOk;
}

std::unique_ptr<DirSearch> OverlayFileSystem::DoSearch(const Text& pattern, uint8_t attr_mask) {
  Text full = KeyOf(pattern);
  size_t name_at = LastSeparator(full);
  return std::make_unique<OverlaySearch>(*this, base_.Search(pattern, attr_mask), full.substr(0, name_at),
                                         full.substr(name_at));
}

// Whether a file the run wrote holds what it held before: where it only
// wrote over the file underneath, the written ranges tell; a small file is
// compared whole; a large one cut and written again counts as changed.
bool OverlayFileSystem::WrittenBackAsItWas(const Entry& e) const {
  const OverlayContents before(e.path, e.before_size);
  if (e.data.source() == e.path && e.data.through() == e.before_size) {
    for (const auto& [pos, bytes] : e.data.written())
      if (Bytes(before, pos, pos + static_cast<int64_t>(bytes.size())) != bytes) return false;
    return true;
  }
  return e.before_size <= kToldWhole && Bytes(before, 0, e.before_size) == Bytes(e.data, 0, e.before_size);
}

// Outside [from, to) the file is as it was: in front of the first byte
// the run wrote or cut off, behind the last one it wrote or the ends.
bool OverlayFileSystem::ChangeOf(const Entry& e, FileChange* change) const {
  const OverlayContents& now = e.exists ? e.data : e.last_contents;
  bool same_file = e.existed && now.source() == e.path;
  if (e.existed && e.exists && now.size() == e.before_size && WrittenBackAsItWas(e)) return false;
  int64_t largest = std::max(now.size(), e.existed ? e.before_size : 0);
  int64_t from = 0;
  int64_t to = largest;
  if (largest > kToldWhole) {
    int64_t first = same_file ? now.through() : 0;
    int64_t written = 0;
    if (!now.written().empty()) first = std::min(first, now.written().begin()->first);
    for (const auto& [pos, bytes] : now.written()) written += static_cast<int64_t>(bytes.size());
    from = PageBelow(std::max<int64_t>(0, first - kPage));
    to = from + kToldWhole + written;
  }
  change->path = e.path;
  change->existed = e.existed;
  change->exists = e.exists;
  change->from = from;
  change->before_size = e.existed ? e.before_size : 0;
  change->after_size = e.exists ? e.data.size() : 0;
  if (e.existed) change->before = Bytes(OverlayContents(e.path, e.before_size), from, to);
  if (e.exists) change->after = Bytes(e.data, from, to);
  else change->last_contents = Bytes(e.last_contents, from, to);
  change->renamed_to = e.renamed_to;
  return true;
}

std::vector<FileChange> OverlayFileSystem::Changes() const {
  std::vector<const Entry*> changed;
  for (const auto& [key, e] : entries_)
    if (e.changed_at != 0) changed.push_back(&e);
  std::sort(changed.begin(), changed.end(), [](const Entry* a, const Entry* b) { return a->changed_at < b->changed_at; });
  std::vector<FileChange> out;
  for (const Entry* e : changed) {
    FileChange change;
    if (ChangeOf(*e, &change)) out.push_back(std::move(change));
  }
  return out;
}

}  // namespace fc
