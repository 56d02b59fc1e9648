// The DPMI way's gate: a real-mode interrupt is the host's "simulate a
// real-mode interrupt" (INT 31h AX=0300h), with the registers in the
// host's call structure, so no host's own translation of INT 21h is
// relied on; pointers reach DOS as segment:offset of the DOS area
// (transfer.h), since the image lies in the host's memory. The host serves
// hardware interrupts while the program runs, and the process ends with
// INT 21h AH=4Ch in protected mode, so the host frees all it gave.
#include <cstddef>

#include "platform/dos/gate.h"

namespace fc::dosx {
namespace {

// INT 31h AX=0300h's real-mode call structure.
struct RealModeCall {
  uint32_t edi, esi, ebp, reserved, ebx, edx, ecx, eax;
  uint16_t flags, es, ds, fs, gs, ip, cs, sp, ss;
};
static_assert(offsetof(RealModeCall, edi) == 0x00 && offsetof(RealModeCall, esi) == 0x04 &&
              offsetof(RealModeCall, ebp) == 0x08 && offsetof(RealModeCall, reserved) == 0x0C &&
              offsetof(RealModeCall, ebx) == 0x10 && offsetof(RealModeCall, edx) == 0x14 &&
              offsetof(RealModeCall, ecx) == 0x18 && offsetof(RealModeCall, eax) == 0x1C &&
              offsetof(RealModeCall, flags) == 0x20 && offsetof(RealModeCall, es) == 0x22 &&
              offsetof(RealModeCall, ds) == 0x24 && offsetof(RealModeCall, fs) == 0x26 &&
              offsetof(RealModeCall, gs) == 0x28 && offsetof(RealModeCall, ip) == 0x2A &&
              offsetof(RealModeCall, cs) == 0x2C && offsetof(RealModeCall, sp) == 0x2E &&
              offsetof(RealModeCall, ss) == 0x30);

constexpr uint16_t kInterruptsEnabled = 0x0202;  // IF and the always-set bit 1
constexpr uint16_t kCarry = 0x0001;

void DpmiInterrupt(uint8_t n, Registers& r) {
  RealModeCall c{};
  c.eax = r.eax;
  c.ebx = r.ebx;
  c.ecx = r.ecx;
  c.edx = r.edx;
  c.esi = r.esi;
  c.edi = r.edi;
  c.ebp = r.ebp;
  c.ds = r.ds;
  c.es = r.es;
  c.flags = kInterruptsEnabled;  // SS:SP 0: the host's own real-mode stack
  uint32_t ax = 0x0300;
  bool refused;
  // ES is the program's data selector, as everywhere in its C++ code.
  asm volatile("int $0x31"
               : "+a"(ax), "=@ccc"(refused)
               : "b"(uint32_t{n}), "c"(0u), "D"(&c)
               : "memory");
  if (refused) {
    // The call never reached real mode: it fails as DOS's "invalid
    // function" would.
    r.eax = 1;
    r.flags = kCarry;
    return;
  }
  r.eax = c.eax;
  r.ebx = c.ebx;
  r.ecx = c.ecx;
  r.edx = c.edx;
  r.esi = c.esi;
  r.edi = c.edi;
  r.ebp = c.ebp;
  r.ds = c.ds;
  r.es = c.es;
  r.flags = c.flags;
}

[[noreturn]] void DpmiExit(uint8_t code) {
  asm volatile("int $0x21" : : "a"(0x4C00u | code) : "memory");
  for (;;) {
  }
}

}  // namespace

const Gate kDpmiGate = {
    DpmiInterrupt,
    [] {},  // the host lets them in all along
    DpmiExit,
};

}  // namespace fc::dosx
