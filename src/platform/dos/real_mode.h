// The DOS program's way to DOS and the BIOS: real-mode interrupts through
// the gate of the way the start-up chose (raw switch, VCPI or DPMI;
// gate.h), pointers as segment:offset, and reads of memory outside the
// image (the PSP, the BIOS data area) through the first megabyte's
// descriptor. The services above do not learn which way it is.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fc::dosx {

// The registers of one real-mode interrupt, in and out.
struct Registers {
  uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0;
  uint16_t ds = 0, es = 0;
  uint16_t flags = 0;  // out: the flags the interrupt returned

  bool carry() const { return flags & 0x0001; }
  bool zero() const { return flags & 0x0040; }
  uint16_t ax() const { return static_cast<uint16_t>(eax); }
  uint8_t al() const { return static_cast<uint8_t>(eax); }
  uint8_t ah() const { return static_cast<uint8_t>(eax >> 8); }
  uint16_t bx() const { return static_cast<uint16_t>(ebx); }
  uint16_t cx() const { return static_cast<uint16_t>(ecx); }
  uint16_t dx() const { return static_cast<uint16_t>(edx); }
};

// Issues INT n in real mode with the registers of r and stores back what
// the interrupt returned.
void Interrupt(uint8_t n, Registers& r);

// Lets the hardware interrupts (the timer above all) be served: the raw
// and VCPI ways serve them only in real or V86 mode and wait there until
// one has been; under DPMI the host serves them all along.
void LetInterruptsIn();

// INT 21h.
inline void Dos(Registers& r) { Interrupt(0x21, r); }

// A real-mode address.
struct Far {
  uint16_t segment, offset;
};

// The linear address of the image's start (its paragraph times 16).
uint32_t ImageBase();

// The linear address of a program address, and the same as segment:offset
// (segment = linear / 16, offset = linear % 16); DOS reaches the latter
// only while the image lies in conventional memory (transfer.h).
uint32_t LinearOf(const void* p);
Far FarOf(const void* p);

// Bytes at a linear address (the PSP, the environment, the BIOS data
// area), read or written through the flat descriptor.
uint8_t PeekByte(uint32_t linear);
uint16_t PeekWord(uint32_t linear);
uint32_t PeekDword(uint32_t linear);
void PokeByte(uint32_t linear, uint8_t value);
void PokeWord(uint32_t linear, uint16_t value);

// `n` bytes between the program's memory and a linear address in the
// first megabyte (the DOS area), through the flat descriptor.
void CopyToLinear(uint32_t linear, const void* from, size_t n);
void CopyFromLinear(void* to, uint32_t linear, size_t n);

// The linear address of the real-mode part in conventional memory, where
// DOS loaded it: the image's start too, unless the image went to
// extended memory.
uint32_t LowBase();

inline uint32_t Linear(uint16_t segment, uint16_t offset) { return uint32_t{segment} * 16u + offset; }

// The PSP's segment, as DOS passed it to the start-up code.
uint16_t PspSegment();

// The environment's segment, read from the PSP at start (a DPMI host
// replaces it there with a selector).
uint16_t EnvironmentSegment();

// True once when INT 23h (Ctrl-C, Ctrl-Break) has been called since the
// last call.
bool TakeBreakNoted();

// Ends the process with the exit code (INT 21h AH=4Ch, issued as the way
// requires, so a DPMI host frees what it gave).
[[noreturn]] void ExitProcess(uint8_t code);

}  // namespace fc::dosx
