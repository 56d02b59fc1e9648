// A file system that passes every call on to another and notes each write
// (which file, how many bytes asked and stored), so a test can aim a full
// disk at any byte of any write of a run.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/memory_file_system.h"

namespace fc::stress {

struct WriteNote {
  Text path;     // as the program opened it
  size_t asked;  // bytes the program wanted written
  size_t put;    // bytes stored
};

class TracingFileSystem : public FileSystem {
 public:
  explicit TracingFileSystem(FileSystem& inner) : inner_(inner) {}

  using Op = MemoryFileSystem::Op;

  std::vector<WriteNote> writes;
  // Every operation, in order, with the path it worked on.
  std::vector<std::pair<Op, Text>> ops;

  DosError Open(const Text& path, uint8_t mode, FileHandle* handle) override {
    ops.push_back({Op::kOpen, path});
    return Note(inner_.Open(path, mode, handle), path, handle);
  }
  DosError Create(const Text& path, FileHandle* handle) override {
    ops.push_back({Op::kCreate, path});
    return Note(inner_.Create(path, handle), path, handle);
  }
  DosError CreateNew(const Text& path, FileHandle* handle) override {
    ops.push_back({Op::kCreate, path});
    return Note(inner_.CreateNew(path, handle), path, handle);
  }
  DosError Read(FileHandle h, void* buffer, size_t n, size_t* got) override {
    Saw(Op::kRead, h);
    return inner_.Read(h, buffer, n, got);
  }
  DosError Write(FileHandle h, const void* data, size_t n, size_t* put) override {
    Saw(Op::kWrite, h);
    size_t stored = 0;
    DosError e = inner_.Write(h, data, n, &stored);
    if (put) *put = stored;
    auto it = paths_.find(h);
    if (n > 0) writes.push_back({it == paths_.end() ? Text("?") : it->second, n, stored});
    return e;
  }
  DosError Seek(FileHandle h, int64_t pos) override {
    Saw(Op::kSeek, h);
    return inner_.Seek(h, pos);
  }
  DosError Size(FileHandle h, int64_t* size) override {
    Saw(Op::kSize, h);
    return inner_.Size(h, size);
  }
  DosError Flush(FileHandle h) override {
    Saw(Op::kFlush, h);
    return inner_.Flush(h);
  }
  DosError Close(FileHandle h) override {
    Saw(Op::kClose, h);
    DosError e = inner_.Close(h);
    if (e == 0) paths_.erase(h);
    return e;
  }
  DosError Delete(const Text& path) override {
    ops.push_back({Op::kDelete, path});
    return inner_.Delete(path);
  }
  DosError Rename(const Text& from, const Text& to) override {
    ops.push_back({Op::kRename, from});
    return inner_.Rename(from, to);
  }
  std::unique_ptr<DirSearch> Search(const Text& pattern, uint8_t mask) override { return inner_.Search(pattern, mask); }
  Text FullPath(const Text& path) override { return inner_.FullPath(path); }

 private:
  void Saw(Op op, FileHandle h) {
    auto it = paths_.find(h);
    ops.push_back({op, it == paths_.end() ? Text("?") : it->second});
  }
  DosError Note(DosError e, const Text& path, FileHandle* handle) {
    if (e == 0 && handle) paths_[*handle] = path;
    return e;
  }

  FileSystem& inner_;
  std::map<FileHandle, Text> paths_;
};

}  // namespace fc::stress
