#include "platform/host/share_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>

#include <cerrno>

#include "platform/host/errors.h"
#include "platform/share_modes.h"

namespace fc {
namespace {

constexpr int64_t kShareMarkerBase = int64_t{1} << 62;
constexpr int kMarkerRead = 0;
constexpr int kMarkerWrite = 1;
constexpr int kMarkerDenyRead = 2;
constexpr int kMarkerDenyWrite = 3;

// The gate is held only while an open tests and sets its markers, so a
// wait of some 200 ms covers any open that is merely in progress.
constexpr int kGateTries = 40;
constexpr long kGatePauseNs = 5'000'000;

struct flock MarkerLock(int first, int count, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = kShareMarkerBase + first;
  lock.l_len = count;
  return lock;
}

// 0 once the gate is taken; EWOULDBLOCK when another open keeps it;
// another errno when the file system has no flock.
int TakeGate(int fd) {
  for (int i = 0; i < kGateTries; ++i) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno != EWOULDBLOCK && errno != EINTR) return errno;
    struct timespec pause {0, kGatePauseNs};
    nanosleep(&pause, nullptr);
  }
  return EWOULDBLOCK;
}

// Whether any other open of the file holds a marker from `first` to
// `last`: one write-lock probe answers for the whole span, since it
// collides with any other open's lock in it.
bool SpanHeldByOthers(int fd, int first, int last) {
  struct flock probe = MarkerLock(first, last - first + 1, F_WRLCK);
  if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;
  return probe.l_type != F_UNLCK;
}

// The markers as bits, B+0 the lowest.
using MarkerSet = unsigned;

constexpr MarkerSet Bit(int marker) { return 1u << marker; }

MarkerSet MarkersOf(const ShareClaim& claim) {
  return (claim.reads ? Bit(kMarkerRead) : 0) | (claim.writes ? Bit(kMarkerWrite) : 0) |
         (claim.denies_read ? Bit(kMarkerDenyRead) : 0) | (claim.denies_write ? Bit(kMarkerDenyWrite) : 0);
}

// The markers another open's hold would collide with: who denies what
// this open does, who does what this open denies.
MarkerSet MarkersThatRefuse(const ShareClaim& claim) {
  return MarkersOf(ShareClaim{.reads = claim.denies_read,
                              .writes = claim.denies_write,
                              .denies_read = claim.reads,
                              .denies_write = claim.writes});
}

// Whether any other open holds a marker of `markers`. Mostly nobody
// holds any, and one probe over their span says so; a hold within it is
// then asked after marker by marker, as it may be of a marker between.
bool AnyHeldByOthers(int fd, MarkerSet markers) {
  if (markers == 0) return false;
  const int first = __builtin_ctz(markers), last = 31 - __builtin_clz(markers);
  if (!SpanHeldByOthers(fd, first, last)) return false;
  if ((markers >> first) == (Bit(last - first + 1) - 1)) return true;  // the span holds no other marker
  for (int marker = first; marker <= last; ++marker)
    if ((markers & Bit(marker)) && SpanHeldByOthers(fd, marker, marker)) return true;
  return false;
}

// Sets read locks on this open's markers, one call for each run of
// neighbouring ones; false with errno set when it cannot.
bool SetOwnMarkers(int fd, MarkerSet markers) {
  for (int marker = 0; marker <= kMarkerDenyWrite;) {
    if (!(markers & Bit(marker))) {
      ++marker;
      continue;
    }
    int end = marker;
    while (end + 1 <= kMarkerDenyWrite && (markers & Bit(end + 1))) ++end;
    struct flock lock = MarkerLock(marker, end - marker + 1, F_RDLCK);
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0) return false;
    marker = end + 1;
  }
  return true;
}

}  // namespace

bool HeldOpenByOthers(int fd) { return SpanHeldByOthers(fd, kMarkerRead, kMarkerWrite); }

DosError ClaimSharing(int fd, uint8_t mode, std::string* why) {
  std::string reason;
  DosError result = dos::kOk;
  if (int gate = TakeGate(fd); gate != 0) {
    result = DosErrorFromErrno(gate, HostCall::kLock);
    reason = result == dos::kSharingViolation ? "held by another program, which keeps the whole file locked"
                                              : HostErrorText(gate, HostCall::kLock);
  } else {
    if (AnyHeldByOthers(fd, MarkersThatRefuse(ClaimOf(mode)))) {
      result = dos::kSharingViolation;
      reason = "held by another program in a conflicting sharing mode";
    } else if (!SetOwnMarkers(fd, MarkersOf(ClaimOf(mode)))) {
      // Someone holds a marker in a way the protocol never does, or the
      // file system keeps no locks at all: only the first can pass.
      int err = errno;
      result = DosErrorFromErrno(err, HostCall::kLock);
      reason = HostErrorText(err, HostCall::kLock);
    }
    flock(fd, LOCK_UN);
  }
  if (why) *why = reason;
  return result;
}

}  // namespace fc
