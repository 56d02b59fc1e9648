// The raw and VCPI ways' gate: the registers copied into dos_gate_block,
// which lies in the image's first 64 KiB, the switch to real or V86 mode
// and back in assembly (gate.S, vcpi.S), the answer copied back.
#include <cstddef>

#include "platform/dos/gate.h"
#include "platform/dos/gate_block.h"

namespace {

struct GateBlock {
  uint32_t eax, ebx, ecx, edx, esi, edi, ebp;
  uint16_t ds, es, flags;
  uint8_t interrupt, direct;
  uint32_t vector;
};
static_assert(offsetof(GateBlock, eax) == G_EAX && offsetof(GateBlock, ebx) == G_EBX &&
              offsetof(GateBlock, ecx) == G_ECX && offsetof(GateBlock, edx) == G_EDX &&
              offsetof(GateBlock, esi) == G_ESI && offsetof(GateBlock, edi) == G_EDI &&
              offsetof(GateBlock, ebp) == G_EBP && offsetof(GateBlock, ds) == G_DS &&
              offsetof(GateBlock, es) == G_ES && offsetof(GateBlock, flags) == G_FLAGS &&
              offsetof(GateBlock, interrupt) == G_INT && offsetof(GateBlock, direct) == G_DIRECT &&
              offsetof(GateBlock, vector) == G_VECTOR && sizeof(GateBlock) == G_SIZE);

}  // namespace

extern "C" {
extern GateBlock dos_gate_block;
void dos_raw_call();
void dos_vcpi_call();
void dos_interrupt_wait();
void dos_release_and_exit();
}

namespace fc::dosx {
namespace {

// The block that the real-mode side reads is the one in the real-mode
// part where DOS loaded it, which is not the image's own copy once the
// image lies in extended memory: the call is put there and taken back
// through the flat descriptor.
void CallGate(void (*gate)(), uint8_t n, bool direct, uint32_t vector, Registers& r) {
  GateBlock g;
  g.eax = r.eax;
  g.ebx = r.ebx;
  g.ecx = r.ecx;
  g.edx = r.edx;
  g.esi = r.esi;
  g.edi = r.edi;
  g.ebp = r.ebp;
  g.ds = r.ds;
  g.es = r.es;
  g.flags = 0;
  g.interrupt = n;
  g.direct = direct ? 1 : 0;
  g.vector = vector;
  const uint32_t block = LowBase() + reinterpret_cast<uint32_t>(&dos_gate_block);
  CopyToLinear(block, &g, sizeof g);
  gate();
  CopyFromLinear(&g, block, sizeof g);
  r.eax = g.eax;
  r.ebx = g.ebx;
  r.ecx = g.ecx;
  r.edx = g.edx;
  r.esi = g.esi;
  r.edi = g.edi;
  r.ebp = g.ebp;
  r.ds = g.ds;
  r.es = g.es;
  r.flags = g.flags;
}

// A routine of the real-mode part, called as an interrupt handler.
uint32_t LowVector(void (*routine)()) { return (LowBase() >> 4) << 16 | reinterpret_cast<uint32_t>(routine); }

// The wait for an interrupt called as an interrupt handler, in real or
// V86 mode.
void LetInThrough(void (*gate)()) {
  Registers r;
  CallGate(gate, 0, true, LowVector(dos_interrupt_wait), r);
}

// INT 21h AH=4Ch issued in real or V86 mode, once the extended memory
// is given back (xms.S): DOS ends the process there.
[[noreturn]] void ExitThrough(void (*gate)(), uint8_t code) {
  Registers r;
  r.eax = code;
  CallGate(gate, 0, true, LowVector(dos_release_and_exit), r);
  for (;;) {
  }
}

}  // namespace

const Gate kRawGate = {
    [](uint8_t n, Registers& r) { CallGate(dos_raw_call, n, false, 0, r); },
    [] { LetInThrough(dos_raw_call); },
    [](uint8_t code) { ExitThrough(dos_raw_call, code); },
};

const Gate kVcpiGate = {
    [](uint8_t n, Registers& r) { CallGate(dos_vcpi_call, n, false, 0, r); },
    [] { LetInThrough(dos_vcpi_call); },
    [](uint8_t code) { ExitThrough(dos_vcpi_call, code); },
};

}  // namespace fc::dosx
