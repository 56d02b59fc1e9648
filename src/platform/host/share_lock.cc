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

struct flock MarkerLock(int marker, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = kShareMarkerBase + marker;
  lock.l_len = 1;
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

// Whether any other open of the file holds marker `marker`.
bool MarkerHeldByOthers(int fd, int marker) {
  struct flock probe = MarkerLock(marker, F_WRLCK);
  if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;
  return probe.l_type != F_UNLCK;
}

// Sets a read lock on one marker for this open; false with errno set when
// it cannot.
bool SetMarker(int fd, int marker) {
  struct flock lock = MarkerLock(marker, F_RDLCK);
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// What all other opens of the file hold together, marker by marker.
ShareClaim HeldByOthers(int fd) {
  return ShareClaim{
      .reads = MarkerHeldByOthers(fd, kMarkerRead),
      .writes = MarkerHeldByOthers(fd, kMarkerWrite),
      .denies_read = MarkerHeldByOthers(fd, kMarkerDenyRead),
      .denies_write = MarkerHeldByOthers(fd, kMarkerDenyWrite),
  };
}

bool SetOwnMarkers(int fd, const ShareClaim& claim) {
  return (!claim.reads || SetMarker(fd, kMarkerRead)) && (!claim.writes || SetMarker(fd, kMarkerWrite)) &&
         (!claim.denies_read || SetMarker(fd, kMarkerDenyRead)) &&
         (!claim.denies_write || SetMarker(fd, kMarkerDenyWrite));
}

}  // namespace

bool HeldOpenByOthers(int fd) { return MarkerHeldByOthers(fd, kMarkerRead) || MarkerHeldByOthers(fd, kMarkerWrite); }

DosError ClaimSharing(int fd, uint8_t mode, std::string* why) {
  std::string reason;
  DosError result = dos::kOk;
  if (int gate = TakeGate(fd); gate != 0) {
    result = DosErrorFromErrno(gate, HostCall::kLock);
    reason = result == dos::kSharingViolation ? "held by another program, which keeps the whole file locked"
                                              : HostErrorText(gate, HostCall::kLock);
  } else {
    if (Collides(ClaimOf(mode), HeldByOthers(fd))) {
      result = dos::kSharingViolation;
      reason = "held by another program in a conflicting sharing mode";
    } else if (!SetOwnMarkers(fd, ClaimOf(mode))) {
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
