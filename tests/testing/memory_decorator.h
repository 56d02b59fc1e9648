// A test's decorator over the in-memory file system: every call passes on
// (the platform's ForwardingFileSystem), and a test derives from it and
// changes only what it needs: the host path and the host's reason that
// diagnostics show, the time an open takes, what another program does just
// before an operation, which it does through `inner_`, behind the
// program's back.
#pragma once

#include <string>

#include "platform/forwarding_file_system.h"
#include "platform/memory/file_system.h"

namespace fc::testing {

class MemoryDecorator : public ForwardingFileSystem {
 public:
  explicit MemoryDecorator(MemoryFileSystem& inner) : ForwardingFileSystem(inner), inner_(inner) {}

 protected:
  MemoryFileSystem& inner_;
};

// Host names as a host platform gives them ("D:\ZFAX\ZF.TMP" is
// "/srv/D/ZFAX/ZF.TMP"), and, when `reason` is set, one reason for every
// failure of a file operation, as the host's words for it.
class HostNamingFileSystem : public MemoryDecorator {
 public:
  using MemoryDecorator::MemoryDecorator;
  std::string reason;
  std::string HostPathFor(const Text& p) override {
    std::string host = "/srv/";
    for (char c : p)
      if (c != ':') host += c == '\\' ? '/' : c;
    return host;
  }

 protected:
  DosError DoOpen(const Text& p, uint8_t m, FileHandle* h) override { return Told(MemoryDecorator::DoOpen(p, m, h)); }
  DosError DoCreate(const Text& p, uint8_t m, FileHandle* h) override {
    return Told(MemoryDecorator::DoCreate(p, m, h));
  }
  DosError DoCreateNew(const Text& p, uint8_t m, FileHandle* h) override {
    return Told(MemoryDecorator::DoCreateNew(p, m, h));
  }
  DosError DoRead(FileHandle h, void* b, size_t n, size_t* got) override {
    return Told(MemoryDecorator::DoRead(h, b, n, got));
  }
  DosError DoWrite(FileHandle h, const void* d, size_t n, size_t* put) override {
    return Told(MemoryDecorator::DoWrite(h, d, n, put));
  }
  DosError DoSeek(FileHandle h, int64_t pos) override { return Told(MemoryDecorator::DoSeek(h, pos)); }
  DosError DoSize(FileHandle h, int64_t* size) override { return Told(MemoryDecorator::DoSize(h, size)); }
  DosError DoFlush(FileHandle h) override { return Told(MemoryDecorator::DoFlush(h)); }
  DosError DoTruncate(FileHandle h) override { return Told(MemoryDecorator::DoTruncate(h)); }
  DosError DoClose(FileHandle h) override { return Told(MemoryDecorator::DoClose(h)); }
  DosError DoDelete(const Text& p) override { return Told(MemoryDecorator::DoDelete(p)); }
  DosError DoRename(const Text& from, const Text& to) override {
    return Told(MemoryDecorator::DoRename(from, to));
  }

 private:
  DosError Told(DosError error) {
    if (error != dos::kOk && !reason.empty()) Explain(reason);
    return error;
  }
};

}  // namespace fc::testing
