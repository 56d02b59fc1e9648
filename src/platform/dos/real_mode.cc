#include "platform/dos/real_mode.h"

#include "platform/dos/gate.h"
#include "platform/dos/layout.h"
#include "platform/dos/stack_guard.h"

extern "C" {
extern uint16_t dos_psp_segment;
extern uint16_t dos_environment_segment;
extern uint32_t dos_image_base;
extern uint32_t dos_low_base;
extern uint8_t dos_way;
extern volatile uint8_t dos_break_noted;
}

namespace fc::dosx {
namespace {

// The gate of each way, by the number the start-up code chose (dos_way).
static_assert(WAY_RAW == 0 && WAY_VCPI == 1 && WAY_DPMI == 2);
const Gate* const kGates[] = {&kRawGate, &kVcpiGate, &kDpmiGate};

const Gate& TheGate() { return *kGates[dos_way]; }

}  // namespace

void Interrupt(uint8_t n, Registers& r) {
  CheckStack();
  TheGate().interrupt(n, r);
}

void LetInterruptsIn() { TheGate().let_interrupts_in(); }

void ExitProcess(uint8_t code) {
  TheGate().exit_process(code);
  __builtin_unreachable();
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

// The string move writes through ES: FS in its place for the copy.
void CopyToLinear(uint32_t linear, const void* from, size_t n) {
  asm volatile("push %%es\n\tmov %%fs, %%ax\n\tmov %%ax, %%es\n\trep movsb\n\tpop %%es"
               : "+D"(linear), "+S"(from), "+c"(n)
               :
               : "eax", "memory");
}

void CopyFromLinear(void* to, uint32_t linear, size_t n) {
  asm volatile("rep movsb %%fs:(%%esi), %%es:(%%edi)" : "+D"(to), "+S"(linear), "+c"(n) : : "memory");
}

uint32_t LowBase() { return dos_low_base; }

void PokeWord(uint32_t linear, uint16_t value) {
  asm volatile("movw %0, %%fs:(%1)" : : "r"(value), "r"(linear) : "memory");
}

uint16_t PspSegment() { return dos_psp_segment; }

uint16_t EnvironmentSegment() { return dos_environment_segment; }

// The real-mode handler notes it in the real-mode part where DOS loaded
// it, not in the image's copy.
bool TakeBreakNoted() {
  const uint32_t noted = LowBase() + reinterpret_cast<uint32_t>(&dos_break_noted);
  if (!PeekByte(noted)) return false;
  PokeByte(noted, 0);
  return true;
}

}  // namespace fc::dosx
