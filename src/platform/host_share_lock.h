// DOS sharing modes between processes on one host.
//
// Each open announces itself with read locks (open-file-description locks,
// F_OFD_SETLK, so they belong to the open and not to the process) on
// marker bytes far behind any real data, at B = 2^62:
//
//   B+0  this open has read access      B+2  this open denies read to others
//   B+1  this open has write access     B+3  this open denies write to others
//
// Read locks never conflict with each other, so any number of opens can
// hold the same marker; an F_OFD_GETLK write-lock probe on a marker tells
// whether any other open holds it. A new open is refused (DOS error 32) when
// it wants read access and someone denies read, wants write access and
// someone denies write, denies read and someone reads, or denies write and
// someone writes. So that two opens cannot both test before either has
// set its markers, the test and the setting happen under flock(LOCK_EX) on
// the file, the gate, held only for that moment: a gate that stays taken
// longer (a program keeping the whole file under flock) is a refusal too.
// Compatibility mode counts as deny none. Closing the descriptor drops
// its markers. Any program can take part in the same way.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos.h"

namespace fc {

inline constexpr int64_t kShareMarkerBase = int64_t{1} << 62;
inline constexpr int kMarkerRead = 0;
inline constexpr int kMarkerWrite = 1;
inline constexpr int kMarkerDenyRead = 2;
inline constexpr int kMarkerDenyWrite = 3;

// Takes part in the protocol for an open descriptor `fd` (readable, and
// read/write when `mode` includes writing) with the DOS open mode `mode`.
// 0: the markers are set and stay until fd is closed; 32: another open
// holds the file in a conflicting mode or keeps the gate; 5: the file
// system keeps no such locks, which waiting would not change. *why gets
// a few words on a refusal.
DosError ClaimSharing(int fd, uint8_t mode, std::string* why = nullptr);

// Whether any other open of the file holds marker `marker` (0-3).
bool MarkerHeldByOthers(int fd, int marker);

// Sets a read lock on one marker for this open (F_OFD_SETLK); false with
// errno set when it cannot.
bool SetMarker(int fd, int marker);

}  // namespace fc
