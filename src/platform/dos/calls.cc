#include "platform/dos/calls.h"

#include "platform/dos/transfer.h"
#include "platform/dos_path.h"

namespace fc::dosx {
namespace {

// DOS's own answers that the program never sees as such.
constexpr uint16_t kLockViolation = 33;
constexpr uint16_t kFailedOnCriticalError = 83;  // INT 24h said fail

}  // namespace

AsciizPath::AsciizPath(const Text& whole, int slot) {
  std::string_view path = UpToFirstNul(whole);
  size_t n = path.size() < sizeof text_ - 1 ? path.size() : sizeof text_ - 1;
  for (size_t i = 0; i < n; ++i) text_[i] = path[i];
  text_[n] = 0;
  at_ = ForDosToRead(text_, n + 1, static_cast<size_t>(slot) * kPathSlotBytes);
}

DosError ErrorOf(const Registers& failed) {
  uint16_t own = failed.ax();
  // Only these can stand for a sharing or lock violation; the extended
  // error is not asked for a file that is simply not there.
  if (own != dos::kAccessDenied && own != dos::kSharingViolation && own != kLockViolation &&
      own != kFailedOnCriticalError)
    return own;
  Registers ext;
  ext.eax = 0x5900;
  ext.ebx = 0;
  Dos(ext);
  uint16_t extended = ext.ax();
  if (extended == dos::kSharingViolation || extended == kLockViolation) return dos::kSharingViolation;
  if (own == kFailedOnCriticalError && extended != 0) return extended;
  return own;
}

DosError Call(Registers& r) {
  Dos(r);
  return r.carry() ? ErrorOf(r) : dos::kOk;
}

}  // namespace fc::dosx
