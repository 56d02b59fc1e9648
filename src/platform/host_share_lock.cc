#include "platform/host_share_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>

#include <cerrno>

namespace fc {
namespace {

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

bool Reads(uint8_t mode) { return dos::AccessOf(mode) != dos::kAccessWrite; }
bool Writes(uint8_t mode) { return dos::AccessOf(mode) != dos::kAccessRead; }
bool DeniesRead(uint8_t mode) {
  uint8_t s = dos::SharingOf(mode);
  return s == dos::kShareDenyAll || s == dos::kShareDenyRead;
}
bool DeniesWrite(uint8_t mode) {
  uint8_t s = dos::SharingOf(mode);
  return s == dos::kShareDenyAll || s == dos::kShareDenyWrite;
}

bool Conflicts(int fd, uint8_t mode) {
  return (Reads(mode) && MarkerHeldByOthers(fd, kMarkerDenyRead)) ||
         (Writes(mode) && MarkerHeldByOthers(fd, kMarkerDenyWrite)) ||
         (DeniesRead(mode) && MarkerHeldByOthers(fd, kMarkerRead)) ||
         (DeniesWrite(mode) && MarkerHeldByOthers(fd, kMarkerWrite));
}

bool SetOwnMarkers(int fd, uint8_t mode) {
  return (!Reads(mode) || SetMarker(fd, kMarkerRead)) && (!Writes(mode) || SetMarker(fd, kMarkerWrite)) &&
         (!DeniesRead(mode) || SetMarker(fd, kMarkerDenyRead)) &&
         (!DeniesWrite(mode) || SetMarker(fd, kMarkerDenyWrite));
}

}  // namespace

bool MarkerHeldByOthers(int fd, int marker) {
  struct flock probe = MarkerLock(marker, F_WRLCK);
  if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;
  return probe.l_type != F_UNLCK;
}

bool SetMarker(int fd, int marker) {
  struct flock lock = MarkerLock(marker, F_RDLCK);
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

DosError ClaimSharing(int fd, uint8_t mode, std::string* why) {
  std::string reason;
  DosError result = dos::kOk;
  if (int gate = TakeGate(fd); gate == EWOULDBLOCK) {
    result = dos::kSharingViolation;
    reason = "held by another program, which keeps the whole file locked";
  } else if (gate != 0) {
    result = dos::kAccessDenied;
    reason = "the file system keeps no locks for sharing modes";
  } else {
    if (Conflicts(fd, mode)) {
      result = dos::kSharingViolation;
      reason = "held by another program in a conflicting sharing mode";
    } else if (!SetOwnMarkers(fd, mode)) {
      // Someone holds a marker in a way the protocol never does, or the
      // file system keeps no locks at all: only the first can pass.
      bool conflict = errno == EAGAIN || errno == EACCES;
      result = conflict ? dos::kSharingViolation : dos::kAccessDenied;
      reason = conflict ? "held by another program" : "the file system keeps no locks for sharing modes";
    }
    flock(fd, LOCK_UN);
  }
  if (why) *why = reason;
  return result;
}

}  // namespace fc
