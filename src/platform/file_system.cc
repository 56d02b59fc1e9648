// The file services as every room offers them: the room's own call, and
// for its failure the operation and the file it was done to, named here
// once for all platforms. A handle's path is kept from its open to its
// close, so that a failed read names the file it read.
#include "platform/file_system.h"

namespace fc {

FileStatus DirSearch::Next(DirEntry* entry) {
  FileStatus status = DoNext(entry);
  status.Name(FileOp::kSearch, pattern_);
  return status;
}

void FileSystem::Opened(FileStatus& status, FileOp op, const Text& path, FileHandle handle) {
  if (!status.ok()) {
    status.Name(op, path);
    return;
  }
  if (handle < 0) return;
  const size_t at = static_cast<size_t>(handle);
  if (at >= open_paths_.size()) open_paths_.resize(at + 1);
  open_paths_[at] = path;
}

void FileSystem::NameOnHandle(FileStatus& status, FileOp op, FileHandle handle) const {
  const size_t at = static_cast<size_t>(handle);
  status.Name(op, handle >= 0 && at < open_paths_.size() ? open_paths_[at] : Text());
}

FileStatus FileSystem::FailureOf(FileHandle handle, FileOp op, DosError code) const {
  FileStatus status(code);
  NameOnHandle(status, op, handle);
  return status;
}

// Each service: the room's call, and a failure named.
FileStatus FileSystem::Open(const Text& path, uint8_t mode, FileHandle* handle) {
  FileStatus status = DoOpen(path, mode, handle);
  Opened(status, FileOp::kOpen, path, *handle);
  return status;
}

FileStatus FileSystem::Create(const Text& path, uint8_t mode, FileHandle* handle) {
  FileStatus status = DoCreate(path, mode, handle);
  Opened(status, FileOp::kCreate, path, *handle);
  return status;
}

FileStatus FileSystem::CreateNew(const Text& path, uint8_t mode, FileHandle* handle) {
  FileStatus status = DoCreateNew(path, mode, handle);
  Opened(status, FileOp::kCreate, path, *handle);
  return status;
}

FileStatus FileSystem::Read(FileHandle handle, void* buffer, size_t n, size_t* got) {
  FileStatus status = DoRead(handle, buffer, n, got);
  if (!status.ok()) NameOnHandle(status, FileOp::kRead, handle);
  return status;
}

FileStatus FileSystem::Write(FileHandle handle, const void* data, size_t n, size_t* put) {
  FileStatus status = DoWrite(handle, data, n, put);
  if (!status.ok()) NameOnHandle(status, FileOp::kWrite, handle);
  return status;
}

FileStatus FileSystem::Seek(FileHandle handle, int64_t pos) {
  FileStatus status = DoSeek(handle, pos);
  if (!status.ok()) NameOnHandle(status, FileOp::kSeek, handle);
  return status;
}

FileStatus FileSystem::Size(FileHandle handle, int64_t* size) {
  FileStatus status = DoSize(handle, size);
  if (!status.ok()) NameOnHandle(status, FileOp::kSize, handle);
  return status;
}

FileStatus FileSystem::Flush(FileHandle handle) {
  FileStatus status = DoFlush(handle);
  if (!status.ok()) NameOnHandle(status, FileOp::kWrite, handle);
  return status;
}

FileStatus FileSystem::Truncate(FileHandle handle) {
  FileStatus status = DoTruncate(handle);
  if (!status.ok()) NameOnHandle(status, FileOp::kWrite, handle);
  return status;
}

// The handle is closed even when the close fails: its path goes with it,
// once the failure is named.
FileStatus FileSystem::Close(FileHandle handle) {
  FileStatus status = DoClose(handle);
  if (!status.ok()) NameOnHandle(status, FileOp::kClose, handle);
  if (handle >= 0 && static_cast<size_t>(handle) < open_paths_.size()) open_paths_[static_cast<size_t>(handle)].clear();
  return status;
}

FileStatus FileSystem::Delete(const Text& path) {
  FileStatus status = DoDelete(path);
  status.Name(FileOp::kDelete, path);
  return status;
}

// Named by the file that was to be renamed.
FileStatus FileSystem::Rename(const Text& from, const Text& to) {
  FileStatus status = DoRename(from, to);
  status.Name(FileOp::kRename, from);
  return status;
}

std::unique_ptr<DirSearch> FileSystem::Search(const Text& pattern, uint8_t attr_mask) {
  std::unique_ptr<DirSearch> search = DoSearch(pattern, attr_mask);
  search->pattern_ = pattern;
  return search;
}

}  // namespace fc
