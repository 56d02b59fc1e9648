// A decorator over the in-memory file system that notes
// each operation and write (which file, how many bytes asked, stored and
// new to the disk), so a test can aim a full disk at any byte of any write
// of a run. Like a real disk, the in-memory one needs room only for the
// bytes that make a file longer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/memory/file_system.h"
#include "testing/memory_decorator.h"

namespace fc::stress {

struct WriteNote {
  Text path;     // as the program opened it
  size_t asked;  // bytes the program wanted written
  size_t put;    // bytes stored
  size_t grows;  // of the bytes asked, those beyond the file's end
};

class TracingFileSystem : public testing::MemoryDecorator {
 public:
  using MemoryDecorator::MemoryDecorator;

  using Op = MemoryFileSystem::Op;

  std::vector<WriteNote> writes;
  // Every operation, in order, with the path it worked on.
  std::vector<std::pair<Op, Text>> ops;

  DosError DoOpen(const Text& path, uint8_t mode, FileHandle* handle) override {
    ops.push_back({Op::kOpen, path});
    return Note(inner_.Open(path, mode, handle), path, handle);
  }
  DosError DoCreate(const Text& path, uint8_t mode, FileHandle* handle) override {
    ops.push_back({Op::kCreate, path});
    return Note(inner_.Create(path, mode, handle), path, handle);
  }
  DosError DoCreateNew(const Text& path, uint8_t mode, FileHandle* handle) override {
    ops.push_back({Op::kCreate, path});
    return Note(inner_.CreateNew(path, mode, handle), path, handle);
  }
  DosError DoRead(FileHandle h, void* buffer, size_t n, size_t* got) override {
    Saw(Op::kRead, h);
    size_t read = 0;
    DosError e = inner_.Read(h, buffer, n, &read);
    positions_[h] += static_cast<int64_t>(read);
    if (got) *got = read;
    return e;
  }
  DosError DoWrite(FileHandle h, const void* data, size_t n, size_t* put) override {
    Saw(Op::kWrite, h);
    auto it = paths_.find(h);
    // The size from the disk's own view, not through Size(), so the
    // disk's per-operation fault counts stay those of the program.
    int64_t size = 0;
    if (it != paths_.end())
      if (auto bytes = inner_.FileBytes(it->second)) size = static_cast<int64_t>(bytes->size());
    int64_t& pos = positions_[h];
    size_t overwrites = static_cast<size_t>(std::clamp<int64_t>(size - pos, 0, static_cast<int64_t>(n)));
    size_t stored = 0;
    DosError e = inner_.Write(h, data, n, &stored);
    pos += static_cast<int64_t>(stored);
    if (put) *put = stored;
    if (n > 0) writes.push_back({it == paths_.end() ? Text("?") : it->second, n, stored, n - overwrites});
    return e;
  }
  DosError DoSeek(FileHandle h, int64_t pos) override {
    Saw(Op::kSeek, h);
    DosError e = inner_.Seek(h, pos);
    if (e == 0) positions_[h] = static_cast<int64_t>(static_cast<uint32_t>(pos));
    return e;
  }
  DosError DoSize(FileHandle h, int64_t* size) override {
    Saw(Op::kSize, h);
    return inner_.Size(h, size);
  }
  DosError DoFlush(FileHandle h) override {
    Saw(Op::kFlush, h);
    return inner_.Flush(h);
  }
  DosError DoClose(FileHandle h) override {
    Saw(Op::kClose, h);
    DosError e = inner_.Close(h);
    if (e == 0) {
      paths_.erase(h);
      positions_.erase(h);
    }
    return e;
  }
  DosError DoDelete(const Text& path) override {
    ops.push_back({Op::kDelete, path});
    return inner_.Delete(path);
  }
  DosError DoRename(const Text& from, const Text& to) override {
    ops.push_back({Op::kRename, from});
    return inner_.Rename(from, to);
  }

 private:
  void Saw(Op op, FileHandle h) {
    auto it = paths_.find(h);
    ops.push_back({op, it == paths_.end() ? Text("?") : it->second});
  }
  DosError Note(DosError e, const Text& path, FileHandle* handle) {
    if (e == 0 && handle) {
      paths_[*handle] = path;
      positions_[*handle] = 0;
    }
    return e;
  }

  std::map<FileHandle, Text> paths_;
  std::map<FileHandle, int64_t> positions_;
};

}  // namespace fc::stress
