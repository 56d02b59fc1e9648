// DOS vocabulary shared by every layer: error codes, attribute bits, open
// modes. Everything above src/platform speaks only these terms.
#pragma once

#include <cstdint>
#include <string>

namespace fc {

// Texts are byte strings in code page 437, of any length: where DOS kept a
// string of at most N characters, the program cuts the Text to N itself.
using Text = std::string;

// A DOS error code or a run-time error number; 0 means success.
using DosError = uint16_t;

namespace dos {

inline constexpr DosError kOk = 0;
inline constexpr DosError kInvalidFunction = 1;
inline constexpr DosError kFileNotFound = 2;
inline constexpr DosError kPathNotFound = 3;
inline constexpr DosError kTooManyOpenFiles = 4;
inline constexpr DosError kAccessDenied = 5;
inline constexpr DosError kInvalidHandle = 6;
inline constexpr DosError kNotEnoughMemory = 8;
inline constexpr DosError kNotSameDevice = 17;  // a rename across drives
inline constexpr DosError kNoMoreFiles = 18;
// Another open holds the file in a conflicting sharing mode: the one
// refusal that waiting can cure. The program shows it as 5 wherever a DOS
// number is printed or becomes an exit code, as the DOS programs it
// replaces did.
inline constexpr DosError kSharingViolation = 32;
inline constexpr DosError kFileExists = 80;
// The run time's own file errors.
inline constexpr DosError kReadPastEnd = 100;
inline constexpr DosError kDiskWrite = 101;
inline constexpr DosError kFileNotOpen = 103;
inline constexpr DosError kHeapOverflow = 203;

// Directory-entry attribute bits.
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrVolume = 0x08;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;
inline constexpr uint8_t kAttrAny = 0x3F;

// Open modes: bits 0-2 access, bits 4-6 sharing.
inline constexpr uint8_t kAccessRead = 0;
inline constexpr uint8_t kAccessWrite = 1;
inline constexpr uint8_t kAccessReadWrite = 2;
inline constexpr uint8_t kShareCompat = 0x00;
inline constexpr uint8_t kShareDenyAll = 0x10;
inline constexpr uint8_t kShareDenyWrite = 0x20;
inline constexpr uint8_t kShareDenyRead = 0x30;
inline constexpr uint8_t kShareDenyNone = 0x40;

// The two modes the program uses.
inline constexpr uint8_t kModeReadDenyNone = 64;       // the fax software's files
inline constexpr uint8_t kModeReadWriteDenyWrite = 34; // the mailer's history files
inline constexpr uint8_t kModeCreate = kAccessReadWrite | kShareCompat;  // a plain create

inline uint8_t AccessOf(uint8_t mode) { return mode & 0x07; }
inline uint8_t SharingOf(uint8_t mode) { return mode & 0x70; }

// The mode a create holds its file in: read/write, with the sharing bits
// the caller gave.
inline uint8_t CreateMode(uint8_t mode) { return kAccessReadWrite | SharingOf(mode); }

}  // namespace dos
}  // namespace fc
