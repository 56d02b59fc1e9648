// Small helpers shared by the DOS services: a path as DOS takes it, and
// the DOS error of a call that failed.
#pragma once

#include <cstdint>

#include "platform/dos_terms.h"
#include "platform/dos/real_mode.h"

namespace fc::dosx {

// A path as DOS takes it (ASCIIZ): at most 127 characters and a NUL,
// where DOS reaches it as segment:offset (transfer.h), in the transfer
// buffer's slot `slot` (the second path of a call takes slot 1).
class AsciizPath {
 public:
  explicit AsciizPath(const Text& path, int slot = 0);
  AsciizPath(const AsciizPath&) = delete;
  AsciizPath& operator=(const AsciizPath&) = delete;
  Far at() const { return at_; }

 private:
  char text_[128];
  Far at_;
};

// The error of a call that returned with carry set: 32 when DOS's extended
// error (AH=59h, asked when the call said 5, 32, 33 or 83) is a sharing or
// lock violation, also behind the "fail on INT 24h" (83) that the
// program's critical-error handler causes; otherwise the call's own code.
DosError ErrorOf(const Registers& failed);

// INT 21h with the registers; 0 on success, else ErrorOf.
DosError Call(Registers& r);

}  // namespace fc::dosx
