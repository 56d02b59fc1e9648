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
  // Each call reaches the base through its services; a failure there is
  // named again by this file system's own, by the same operation and
  // path, with the host's words passed on.
  DosError DoOpen(const Text& path, uint8_t mode, FileHandle* handle) override {
    return Passed(base_.Open(path, mode, handle));
  }
  DosError DoCreate(const Text& path, uint8_t mode, FileHandle* handle) override {
    return Passed(base_.Create(path, mode, handle));
  }
  DosError DoCreateNew(const Text& path, uint8_t mode, FileHandle* handle) override {
    return Passed(base_.CreateNew(path, mode, handle));
  }
  DosError DoRead(FileHandle handle, void* buffer, size_t n, size_t* got) override {
    return Passed(base_.Read(handle, buffer, n, got));
  }
  DosError DoWrite(FileHandle handle, const void* data, size_t n, size_t* put) override {
    return Passed(base_.Write(handle, data, n, put));
  }
  DosError DoSeek(FileHandle handle, int64_t pos) override { return Passed(base_.Seek(handle, pos)); }
  DosError DoSize(FileHandle handle, int64_t* size) override { return Passed(base_.Size(handle, size)); }
  DosError DoFlush(FileHandle handle) override { return Passed(base_.Flush(handle)); }
  DosError DoTruncate(FileHandle handle) override { return Passed(base_.Truncate(handle)); }
  DosError DoClose(FileHandle handle) override { return Passed(base_.Close(handle)); }
  DosError DoDelete(const Text& path) override { return Passed(base_.Delete(path)); }
  DosError DoRename(const Text& from, const Text& to) override { return Passed(base_.Rename(from, to)); }
  std::unique_ptr<DirSearch> DoSearch(const Text& pattern, uint8_t attr_mask) override {
    return base_.Search(pattern, attr_mask);
  }

  FileSystem& base_;
};

}  // namespace fc
