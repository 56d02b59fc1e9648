// A file system that passes every call on to the in-memory one. A test
// derives from it and changes only what it needs: the host path and the
// host's reason that diagnostics show, the time an open takes, what
// another program does just before an operation.
#pragma once

#include <memory>
#include <string>

#include "platform/memory/file_system.h"

namespace fc::testing {

class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(MemoryFileSystem& inner) : inner_(inner) {}

  DosError Open(const Text& p, uint8_t m, FileHandle* h) override { return inner_.Open(p, m, h); }
  DosError Create(const Text& p, uint8_t m, FileHandle* h) override { return inner_.Create(p, m, h); }
  DosError CreateNew(const Text& p, uint8_t m, FileHandle* h) override { return inner_.CreateNew(p, m, h); }
  DosError Read(FileHandle h, void* b, size_t n, size_t* got) override { return inner_.Read(h, b, n, got); }
  DosError Write(FileHandle h, const void* d, size_t n, size_t* put) override { return inner_.Write(h, d, n, put); }
  DosError Seek(FileHandle h, int64_t pos) override { return inner_.Seek(h, pos); }
  DosError Size(FileHandle h, int64_t* size) override { return inner_.Size(h, size); }
  DosError Flush(FileHandle h) override { return inner_.Flush(h); }
  DosError Truncate(FileHandle h) override { return inner_.Truncate(h); }
  DosError Close(FileHandle h) override { return inner_.Close(h); }
  DosError Delete(const Text& p) override { return inner_.Delete(p); }
  DosError Rename(const Text& from, const Text& to) override { return inner_.Rename(from, to); }
  std::unique_ptr<DirSearch> Search(const Text& p, uint8_t mask) override { return inner_.Search(p, mask); }
  Text FullPath(const Text& p) override { return inner_.FullPath(p); }
  std::string HostPathFor(const Text& p) override { return inner_.HostPathFor(p); }
  std::string LastFailureDetail() override { return inner_.LastFailureDetail(); }

 protected:
  MemoryFileSystem& inner_;
};

// Host names as a host platform gives them ("D:\ZFAX\ZF.TMP" is
// "/srv/D/ZFAX/ZF.TMP"), and, when `reason` is set, one reason for every
// failure.
class HostNamingFileSystem : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  std::string reason;
  std::string HostPathFor(const Text& p) override {
    std::string host = "/srv/";
    for (char c : p)
      if (c != ':') host += c == '\\' ? '/' : c;
    return host;
  }
  std::string LastFailureDetail() override { return reason; }
};

}  // namespace fc::testing
