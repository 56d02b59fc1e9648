// Environment, command tail, clock, waiting, memory, handles, and the
// environment probes of the banner: the DOS, BIOS and PSP services that
// are not files or the console.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dos_terms.h"
#include "platform/run_options.h"

namespace fc {

struct DateTime {
  uint16_t year = 1980;
  uint8_t month = 1, day = 1;
  uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
};

// Answers of the multitasker and DOS queries, register by register, as
// the banner's environment probes read them back. Where a service does
// not exist the answer is the one that means "absent".
class EnvironmentProbes {
 public:
  virtual ~EnvironmentProbes() = default;
  struct DesqviewAnswer { uint8_t al; uint16_t bx; };
  struct VersionAnswer { uint8_t al; uint8_t ah; };  // major in AL, minor in AH
  struct TaskSwitcherAnswer { uint16_t ax, es, di; };
  struct VmixAnswer { uint16_t ax, dx; };
  struct FarAddress { uint16_t segment, offset; };

  virtual DesqviewAnswer DesqviewQuery() = 0;        // INT 21h AX=2B01 CX=4445 DX=5351
  virtual uint16_t TopViewQuery() = 0;               // INT 15h AX=1022 BX=0 -> BX
  virtual VersionAnswer DosVersion() = 0;            // INT 21h AX=3000 -> AL, AH
  virtual VersionAnswer WindowsEnhancedCheck() = 0;  // INT 2Fh AX=1600 -> AL, AH
  virtual uint8_t DoubleDosCheck() = 0;              // INT 21h AX=F400 -> AL
  virtual uint16_t WindowsRealCheck() = 0;           // INT 2Fh AX=4680 -> AX
  virtual TaskSwitcherAnswer TaskSwitcherCheck() = 0;  // INT 2Fh AX=4B02 BX=0 ES:DI=0
  virtual FarAddress Int15Vector() = 0;              // INT 21h AH=35 AL=15
  // n bytes of the first megabyte from `linear` on (wrapping at 1 MiB), as
  // a real-mode program reads them; zeros where there is no DOS memory
  // (on the host, every byte).
  virtual void ReadMemory(uint32_t linear, uint8_t* out, size_t n) = 0;
  virtual VmixAnswer VmixQuery() = 0;                // INT 15h AX=0 -> AX, DX
  virtual uint16_t DrDosQuery() = 0;                 // INT 21h AX=4452 -> AX
};

class System {
 public:
  virtual ~System() = default;

  // The value of an environment variable; empty when it is not set.
  virtual std::string GetEnv(const std::string& name) = 0;

  // The command tail: the parameters as DOS hands them over, one text.
  virtual Text CommandTail() = 0;

  // The Linux program's own options, already taken out of the command
  // tail (platform/run_options.h); a plain run where there are none.
  virtual RunOptions Options() { return {}; }

  // Local date and time.
  virtual DateTime Now() = 0;

  // Milliseconds from some fixed moment, never going back (the monotonic
  // clock on the host, the BIOS tick count on DOS), so that a wait can
  // count the time an attempt took inside its step.
  virtual uint32_t ElapsedMs() = 0;

  // Waits about ms milliseconds; a Ctrl-Break that arrives meanwhile ends
  // the run with exit code 255 (as Console::CheckBreak).
  virtual void SleepMs(uint32_t ms) = 0;

  // Ctrl-Break: SIGINT, SIGTERM or SIGHUP on the host; INT 23h, the
  // Ctrl-C or the Ctrl-Break key on DOS. A break that has arrived is
  // pending until the run acts on it: at the next console operation or
  // wait (Console::CheckBreak), or at a safe point (StopAtBreak,
  // platform/platform.h). True while one is pending; takes nothing away,
  // costs no more than reading a flag, and is false once breaks are
  // ignored.
  virtual bool BreakPending() = 0;

  // The run has done what cannot be taken back (the fax is announced):
  // from now on a break, pending or arriving later, no longer ends it, so
  // it finishes and ends with the exit code it earns.
  virtual void IgnoreBreaks() = 0;

  // The banner's environment probes (EnvironmentProbes above); they never
  // fail and change nothing.
  virtual EnvironmentProbes& Probes() = 0;

  // Lets the process hold at least `handles` open files at once.
  virtual void RaiseHandleLimit(int handles) = 0;

  // Whether sharing modes are enforced between programs, so that an open
  // refused with deny-all tells a file another program holds from one
  // nobody holds: always on the host, on DOS only with SHARE loaded.
  virtual bool ShareModesEnforced() = 0;

  // Whether the heap can supply a block of `bytes`; false means heap
  // overflow (run-time error 203).
  virtual bool HeapCanSupply(size_t bytes) = 0;

  // The offset of a code address from the start of the program image,
  // as the run-time error line shows it; 0 for no address.
  virtual uint32_t CodeOffset(const void* code_address) = 0;
};

}  // namespace fc
