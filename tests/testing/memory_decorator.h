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
// failure.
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
  std::string LastFailureDetail() override { return reason; }
};

}  // namespace fc::testing
