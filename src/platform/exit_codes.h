// The exit codes the program chooses, in one table. The mailer's batch
// file routes on them (IF ERRORLEVEL), so each keeps its number for good;
// the manual's EXIT STATUS lists the same codes, and a test holds the two
// alike. A run-time error ends with its own number instead (a DOS error
// code, 100 to 106, 203), which may equal a code of the table; its
// "Runtime error" line tells the two apart.
#pragma once

namespace fc::exit_code {

inline constexpr int kAnnounced = 0;         // the fax was announced
inline constexpr int kStopped = 1;           // the usage text, or a file missing or not what it must be
inline constexpr int kFaxFileMissing = 2;    // the fax file the log names is not there
inline constexpr int kVanished = 4;          // ZFAX.CFG or ZFAXIN.LOG gone between the look and the open
inline constexpr int kLogEmpty = 5;          // the log holds no fax yet
inline constexpr int kStillLocked = 162;     // the fax software's files or the report stayed held
inline constexpr int kAnnouncedBefore = 163; // -H: the fax stands in the inbound history already
inline constexpr int kBadDrives = 250;       // the Linux program: FAXCRIER_DRIVES malformed, or no confinement
inline constexpr int kNoFreeNumber = 251;    // the netmail folder has no free message number
inline constexpr int kNoWay = 252;           // FAXCRIER.EXE: no 386, or V86 mode without VCPI or DPMI
inline constexpr int kNoMemory = 253;        // FAXCRIER.EXE: too little conventional memory
inline constexpr int kBroken = 255;          // Ctrl-Break or a signal, or the netmail's header cut short

struct Entry {
  int code;
  const char* meaning;
};

inline constexpr Entry kTable[] = {
    {kAnnounced, "the fax was announced"},
    {kStopped, "the usage text, or a file missing or not what it must be"},
    {kFaxFileMissing, "the fax file is not found"},
    {kVanished, "ZFAX.CFG or ZFAXIN.LOG vanished before its open"},
    {kLogEmpty, "the receive log holds no fax yet"},
    {kStillLocked, "a file stayed locked"},
    {kAnnouncedBefore, "the fax was announced before"},
    {kBadDrives, "FAXCRIER_DRIVES malformed, or the run cannot be confined"},
    {kNoFreeNumber, "no free message number"},
    {kNoWay, "no 386, or no way into protected mode"},
    {kNoMemory, "too little conventional memory"},
    {kBroken, "broken off, or the netmail's header not written in full"},
};

}  // namespace fc::exit_code
