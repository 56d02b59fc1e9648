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

#include "platform/dos_terms.h"

namespace fc {

// Takes part in the protocol for an open descriptor `fd` (readable, and
// read/write when `mode` includes writing) with the DOS open mode `mode`.
// 0: the markers are set and stay until fd is closed; 32: another open
// holds the file in a conflicting mode or keeps the gate; 5: the file
// system keeps no such locks, which waiting would not change. *why gets
// a few words on a refusal.
DosError ClaimSharing(int fd, uint8_t mode, std::string* why = nullptr);

// Whether another open of the file, in any program that takes part, has it
// open for reading or writing (holds B+0 or B+1).
bool HeldOpenByOthers(int fd);

}  // namespace fc
