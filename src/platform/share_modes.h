// What a DOS open mode claims of a file, and the rule by which two claims
// collide, as DOS with SHARE applies it. Both file systems decide by it:
// the in-memory one between the handles it has open, the host's against
// the markers that other opens hold (host/share_lock.h).
#pragma once

#include <cstdint>

#include "platform/dos_terms.h"

namespace fc {

struct ShareClaim {
  bool reads = false;         // access read (0) or read/write (2)
  bool writes = false;        // access write (1) or read/write (2)
  bool denies_read = false;   // deny all or deny read
  bool denies_write = false;  // deny all or deny write
};

// Compatibility mode counts as deny none.
inline ShareClaim ClaimOf(uint8_t mode) {
  const uint8_t sharing = dos::SharingOf(mode);
  return ShareClaim{
      .reads = dos::AccessOf(mode) != dos::kAccessWrite,
      .writes = dos::AccessOf(mode) != dos::kAccessRead,
      .denies_read = sharing == dos::kShareDenyAll || sharing == dos::kShareDenyRead,
      .denies_write = sharing == dos::kShareDenyAll || sharing == dos::kShareDenyWrite,
  };
}

// Whether an open that claims `wanted` is refused where `held` is held: it
// wants read access and read is denied, wants write access and write is
// denied, denies read and someone reads, or denies write and someone
// writes. `held` may be one other open or all of them together.
inline bool Collides(const ShareClaim& wanted, const ShareClaim& held) {
  return (wanted.reads && held.denies_read) || (wanted.writes && held.denies_write) ||
         (wanted.denies_read && held.reads) || (wanted.denies_write && held.writes);
}

}  // namespace fc
