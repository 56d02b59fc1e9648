// The file services as every room offers them: the room's own call, and
// for its failure the operation and the file it was done to, named here
// once for all platforms, with the host's words the room gave. A handle's
// path is kept from its open to its close, so that a failed read names
// the file it read.
#include "platform/file_system.h"

namespace fc {

namespace {

// A call's status: success, or its failure named, with the words the room
// gave for it, which go with it.
FileStatus Status(DosError error, FileOp op, std::string_view path, std::string& why) {
  if (error == dos::kOk) return FileStatus();
  FileStatus failed(error, op, path, why);
  why.clear();
  return failed;
}

}  // namespace

FileStatus DirSearch::Next(DirEntry* entry) { return Status(DoNext(entry), FileOp::kSearch, pattern_, why_); }

DosError FileSystem::Passed(const FileStatus& beneath) {
  if (!beneath.ok()) Explain(std::string(beneath.host_detail()));
  return beneath.code();
}

FileSystem::~FileSystem() {
  while (OpenPath* open = open_paths_) {
    open_paths_ = open->next;
    delete open;
  }
}

std::string_view FileSystem::PathOf(FileHandle handle) const {
  for (const OpenPath* open = open_paths_; open != nullptr; open = open->next)
    if (open->handle == handle) return open->path;
  return std::string_view();
}

FileStatus FileSystem::OnPath(DosError error, FileOp op, std::string_view path) {
  return Status(error, op, path, why_);
}

// `handle` is looked at only here, once the room's call has filled it. A
// number the room gives again is a new file's: the old one was closed
// beneath this file system (a decorator's own file system, by a test).
FileStatus FileSystem::Opened(DosError error, FileOp op, const Text& path, const FileHandle* opened) {
  if (error != dos::kOk) return OnPath(error, op, path);
  Forget(*opened);
  open_paths_ = new OpenPath{*opened, path, open_paths_};
  return FileStatus();
}

void FileSystem::Forget(FileHandle handle) {
  for (OpenPath** at = &open_paths_; *at != nullptr; at = &(*at)->next)
    if ((*at)->handle == handle) {
      OpenPath* gone = *at;
      *at = gone->next;
      delete gone;
      return;
    }
}

FileStatus FileSystem::OnHandle(DosError error, FileOp op, FileHandle handle) {
  return OnPath(error, op, PathOf(handle));
}

FileStatus FileSystem::Open(const Text& path, uint8_t mode, FileHandle* handle) {
  return Opened(DoOpen(path, mode, handle), FileOp::kOpen, path, handle);
}

FileStatus FileSystem::Create(const Text& path, uint8_t mode, FileHandle* handle) {
  return Opened(DoCreate(path, mode, handle), FileOp::kCreate, path, handle);
}

FileStatus FileSystem::CreateNew(const Text& path, uint8_t mode, FileHandle* handle) {
  return Opened(DoCreateNew(path, mode, handle), FileOp::kCreate, path, handle);
}

FileStatus FileSystem::Read(FileHandle handle, void* buffer, size_t n, size_t* got) {
  return OnHandle(DoRead(handle, buffer, n, got), FileOp::kRead, handle);
}

FileStatus FileSystem::Write(FileHandle handle, const void* data, size_t n, size_t* put) {
  return OnHandle(DoWrite(handle, data, n, put), FileOp::kWrite, handle);
}

FileStatus FileSystem::Seek(FileHandle handle, int64_t pos) {
  return OnHandle(DoSeek(handle, pos), FileOp::kSeek, handle);
}

FileStatus FileSystem::Size(FileHandle handle, int64_t* size) {
  return OnHandle(DoSize(handle, size), FileOp::kSize, handle);
}

FileStatus FileSystem::Flush(FileHandle handle) { return OnHandle(DoFlush(handle), FileOp::kWrite, handle); }

FileStatus FileSystem::Truncate(FileHandle handle) { return OnHandle(DoTruncate(handle), FileOp::kWrite, handle); }

// The handle is closed even when the close fails: its path goes with it,
// once the failure is named.
FileStatus FileSystem::Close(FileHandle handle) {
  FileStatus status = OnHandle(DoClose(handle), FileOp::kClose, handle);
  Forget(handle);
  return status;
}

FileStatus FileSystem::Delete(const Text& path) { return OnPath(DoDelete(path), FileOp::kDelete, path); }

// Named by the file that was to be renamed.
FileStatus FileSystem::Rename(const Text& from, const Text& to) {
  return OnPath(DoRename(from, to), FileOp::kRename, from);
}

std::unique_ptr<DirSearch> FileSystem::Search(const Text& pattern, uint8_t attr_mask) {
  std::unique_ptr<DirSearch> search = DoSearch(pattern, attr_mask);
  search->pattern_ = pattern;
  return search;
}

}  // namespace fc
