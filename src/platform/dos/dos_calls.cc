#include "platform/dos/dos_calls.h"

namespace fc::dosx {

DosPath::DosPath(const Text& path) {
  size_t n = path.size() < sizeof text - 1 ? path.size() : sizeof text - 1;
  for (size_t i = 0; i < n; ++i) text[i] = path[i];
  text[n] = 0;
}

DosError ErrorOf(const Registers& failed) {
  Registers ext;
  ext.eax = 0x5900;
  ext.ebx = 0;
  Dos(ext);
  uint16_t extended = ext.ax();
  if (extended == 32 || extended == 33) return dos::kSharingViolation;
  uint16_t own = failed.ax();
  if (own == 83 && extended != 0) return extended;
  return own;
}

DosError Call(Registers& r) {
  Dos(r);
  return r.carry() ? ErrorOf(r) : dos::kOk;
}

}  // namespace fc::dosx
