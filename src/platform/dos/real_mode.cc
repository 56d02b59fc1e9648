#include "platform/dos/real_mode.h"

namespace {

// The gate's block (gate.S): the registers, the interrupt number, the
// vector it calls.
struct GateBlock {
  uint32_t eax, ebx, ecx, edx, esi, edi, ebp;
  uint16_t ds, es, flags;
  uint8_t interrupt, direct;
  uint32_t vector;
};
static_assert(offsetof(GateBlock, ds) == 28 && offsetof(GateBlock, flags) == 32 &&
              offsetof(GateBlock, interrupt) == 34 && offsetof(GateBlock, vector) == 36);

}  // namespace

extern "C" {
extern GateBlock dos_gate_block;
extern uint16_t dos_psp_segment;
extern uint32_t dos_image_base;
extern volatile uint8_t dos_break_noted;
void dos_real_mode_call();
void dos_iret_stub();
}

namespace fc::dosx {

namespace {

void CallGate(uint8_t n, bool direct, uint32_t vector, Registers& r) {
  GateBlock& g = dos_gate_block;
  g.eax = r.eax;
  g.ebx = r.ebx;
  g.ecx = r.ecx;
  g.edx = r.edx;
  g.esi = r.esi;
  g.edi = r.edi;
  g.ebp = r.ebp;
  g.ds = r.ds;
  g.es = r.es;
  g.interrupt = n;
  g.direct = direct ? 1 : 0;
  g.vector = vector;
  asm volatile("" ::: "memory");
  dos_real_mode_call();
  asm volatile("" ::: "memory");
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

}  // namespace

void Interrupt(uint8_t n, Registers& r) { CallGate(n, false, 0, r); }

void LetInterruptsIn() {
  Registers r;
  uint32_t stub = reinterpret_cast<uint32_t>(&dos_iret_stub);
  CallGate(0, true, (ImageBase() >> 4) << 16 | stub, r);
}

uint32_t ImageBase() { return dos_image_base; }

uint32_t LinearOf(const void* p) { return dos_image_base + reinterpret_cast<uint32_t>(p); }

Far FarOf(const void* p) {
  uint32_t linear = LinearOf(p);
  return Far{static_cast<uint16_t>(linear >> 4), static_cast<uint16_t>(linear & 15)};
}

uint8_t PeekByte(uint32_t linear) {
  uint8_t v;
  asm volatile("movb %%fs:(%1), %0" : "=q"(v) : "r"(linear) : "memory");
  return v;
}

uint16_t PeekWord(uint32_t linear) {
  uint16_t v;
  asm volatile("movw %%fs:(%1), %0" : "=r"(v) : "r"(linear) : "memory");
  return v;
}

uint32_t PeekDword(uint32_t linear) {
  uint32_t v;
  asm volatile("movl %%fs:(%1), %0" : "=r"(v) : "r"(linear) : "memory");
  return v;
}

void PokeByte(uint32_t linear, uint8_t value) {
  asm volatile("movb %0, %%fs:(%1)" : : "q"(value), "r"(linear) : "memory");
}

void PokeWord(uint32_t linear, uint16_t value) {
  asm volatile("movw %0, %%fs:(%1)" : : "r"(value), "r"(linear) : "memory");
}

uint16_t PspSegment() { return dos_psp_segment; }

bool TakeBreakNoted() {
  if (!dos_break_noted) return false;
  dos_break_noted = 0;
  return true;
}

void ExitProcess(uint8_t code) {
  Registers r;
  r.eax = 0x4C00u | code;
  Dos(r);
  for (;;) {
  }
}

}  // namespace fc::dosx
