// A decorator's base: a file system that passes every call on to the one
// beneath it. A decorator derives from it and overrides only what it
// changes (the dry run's overlay keeps every change in memory; the tests'
// decorators note, delay or fail the calls they aim at), so a method
// added to FileSystem is added here once, not to every decorator.
//
// A decorator that must never let a call through to the disk (the dry
// run's) overrides every call that changes a file; whatever it does not
// override reaches the base.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace fc {

class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& base) : base_(base) {}

  Text FullPath(const Text& path) override { return base_.FullPath(path); }
  std::string HostPathFor(const Text& path) override { return base_.HostPathFor(path); }

 protected:
  // Each call reaches the base through its own services, which name a
  // failure there; this file system's base names it again as it passes
  // out, by the same operation and path, and the host's reason stays.
  FileStatus DoOpen(const Text& path, uint8_t mode, FileHandle* handle) override {
    return base_.Open(path, mode, handle);
  }
  FileStatus DoCreate(const Text& path, uint8_t mode, FileHandle* handle) override {
    return base_.Create(path, mode, handle);
  }
  FileStatus DoCreateNew(const Text& path, uint8_t mode, FileHandle* handle) override {
    return base_.CreateNew(path, mode, handle);
  }
  FileStatus DoRead(FileHandle handle, void* buffer, size_t n, size_t* got) override {
    return base_.Read(handle, buffer, n, got);
  }
  FileStatus DoWrite(FileHandle handle, const void* data, size_t n, size_t* put) override {
    return base_.Write(handle, data, n, put);
  }
  FileStatus DoSeek(FileHandle handle, int64_t pos) override { return base_.Seek(handle, pos); }
  FileStatus DoSize(FileHandle handle, int64_t* size) override { return base_.Size(handle, size); }
  FileStatus DoFlush(FileHandle handle) override { return base_.Flush(handle); }
  FileStatus DoTruncate(FileHandle handle) override { return base_.Truncate(handle); }
  FileStatus DoClose(FileHandle handle) override { return base_.Close(handle); }
  FileStatus DoDelete(const Text& path) override { return base_.Delete(path); }
  FileStatus DoRename(const Text& from, const Text& to) override { return base_.Rename(from, to); }
  std::unique_ptr<DirSearch> DoSearch(const Text& pattern, uint8_t attr_mask) override {
    return base_.Search(pattern, attr_mask);
  }

  FileSystem& base_;
};

}  // namespace fc
