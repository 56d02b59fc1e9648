#include "platform/dos/calls.h"

#include "platform/dos_path.h"

namespace fc::dosx {

DosPath::DosPath(const Text& whole) {
  std::string_view path = UpToFirstNul(whole);
  size_t n = path.size() < sizeof text - 1 ? path.size() : sizeof text - 1;
  for (size_t i = 0; i < n; ++i) text[i] = path[i];
  text[n] = 0;
}

DosError ErrorOf(const Registers& failed) {
  uint16_t own = failed.ax();
  // Only these can stand for a sharing or lock violation; the extended
  // error is not asked for a file that is simply not there.
  if (own != dos::kAccessDenied && own != 32 && own != 33 && own != 83) return own;
  Registers ext;
  ext.eax = 0x5900;
  ext.ebx = 0;
  Dos(ext);
  uint16_t extended = ext.ax();
  if (extended == 32 || extended == 33) return dos::kSharingViolation;
  if (own == 83 && extended != 0) return extended;
  return own;
}

DosError Call(Registers& r) {
  Dos(r);
  return r.carry() ? ErrorOf(r) : dos::kOk;
}

}  // namespace fc::dosx
