// DPMIHOST.EXE's protected-mode half: where each interrupt and exception
// of the client goes, and the INT 31h services, each checked against the
// rules of DPMI 0.9. Compiled freestanding for a 386; it runs at
// privilege 0 with DS = ES = SS based at the host's paragraph and a 4 GiB
// limit, so `Linear` reaches any linear address.
#include <stddef.h>
#include <stdint.h>

#include "host_layout.h"

extern "C" {
// The assembly's (dpmihost.S).
extern uint32_t host_linear, pool_linear, pool_bytes, saved_terminate;
extern uint32_t client_ebx, client_ecx, client_edx, client_esi, client_edi, client_ebp;
extern uint16_t host_segment, client_ds, client_ss, client_sp, client_ip, client_cs, client_private;
extern uint16_t client_flags, client_psp, client_environment, rm_ss, rm_sp, saved_vector_count;
extern uint16_t refused_count, clients_run, refusals_kept;
extern uint8_t host_mode, verbose, client_active, rm_kind, rm_vector;
extern uint8_t rm_regs[], saved_vectors[], refused_list[], ldt[], locked_stack_top[];
extern uint8_t exc_return_stub[], default_exc_stub[], default_int_stubs[], pm_retf_stub[], rm_retf_stub[];
void real_call();

// What the entries in the assembly hand over: the client's registers as
// pushed on the host's stack.
struct Frame {
  uint32_t gs, fs, es, ds;
  uint32_t edi, esi, ebp, esp_pushed, ebx, edx, ecx, eax;
  uint32_t vector, error;
  uint32_t eip, cs, eflags, esp, ss;
};
static_assert(sizeof(Frame) == 76, "FRAME_BYTES in dpmihost.S");

void host_dispatch(Frame* f);
void client_start(Frame* f);

// The compiler's own calls for copies.
void* memcpy(void* to, const void* from, size_t n) {
  auto* d = static_cast<uint8_t*>(to);
  auto* s = static_cast<const uint8_t*>(from);
  while (n--) *d++ = *s++;
  return to;
}
void* memset(void* to, int value, size_t n) {
  auto* d = static_cast<uint8_t*>(to);
  while (n--) *d++ = static_cast<uint8_t>(value);
  return to;
}
}

namespace {

// ----------------------------------------------------------------- basics

constexpr uint32_t kCarry = 0x0001, kTrap = 0x0100, kInterrupts = 0x0200;
// The flags a client may hold: the arithmetic ones, TF, IF, DF, AC;
// bit 1 always set and IOPL 3, so that CLI, STI and port I/O are its own.
constexpr uint32_t kClientFlags = 0x00040FD5, kForcedFlags = 0x3002;
constexpr uint32_t kArithmeticFlags = 0x08D5;

template <class T>
T& Linear(uint32_t address) {
  return *reinterpret_cast<T*>(address - host_linear);
}

void CopyLinear(uint32_t to, uint32_t from, uint32_t n) {
  if (to == from || n == 0) return;
  uint8_t* d = &Linear<uint8_t>(to);
  const uint8_t* s = &Linear<uint8_t>(from);
  if (to < from) {
    for (uint32_t i = 0; i < n; ++i) d[i] = s[i];
  } else {
    for (uint32_t i = n; i-- > 0;) d[i] = s[i];
  }
}

uint8_t InPort(uint16_t port) {
  uint8_t v;
  asm volatile("inb %1, %0" : "=a"(v) : "Nd"(port));
  return v;
}
void OutPort(uint16_t port, uint8_t v) { asm volatile("outb %0, %1" : : "a"(v), "Nd"(port)); }

// The in-service register of the PIC at `port`.
uint8_t InService(uint16_t port) {
  OutPort(port, 0x0B);
  uint8_t v = InPort(port);
  OutPort(port, 0x0A);
  return v;
}

uint16_t Low16(uint32_t v) { return static_cast<uint16_t>(v); }
uint8_t Low8(uint32_t v) { return static_cast<uint8_t>(v); }
uint8_t High8(uint32_t v) { return static_cast<uint8_t>(v >> 8); }
void SetLow16(uint32_t& r, uint32_t v) { r = (r & 0xFFFF0000u) | (v & 0xFFFF); }
void SetLow8(uint32_t& r, uint32_t v) { r = (r & 0xFFFFFF00u) | (v & 0xFF); }
uint32_t Pair(uint32_t high, uint32_t low) { return (high & 0xFFFF) << 16 | (low & 0xFFFF); }

// The real-mode call structure's fields, at rm_regs and in a client's copy.
enum : uint32_t {
  kRcEdi = 0x00, kRcEsi = 0x04, kRcEbp = 0x08, kRcEbx = 0x10, kRcEdx = 0x14, kRcEcx = 0x18,
  kRcEax = 0x1C, kRcFlags = 0x20, kRcEs = 0x22, kRcDs = 0x24, kRcFs = 0x26, kRcGs = 0x28,
  kRcIp = 0x2A, kRcCs = 0x2C, kRcSp = 0x2E, kRcSs = 0x30, kRcSize = 0x32,
};
uint32_t& Rc32(uint32_t field) { return *reinterpret_cast<uint32_t*>(rm_regs + field); }
uint16_t& Rc16(uint32_t field) { return *reinterpret_cast<uint16_t*>(rm_regs + field); }

constexpr uint32_t kPrivateBytes = PRIVATE_PARAGRAPHS * 16;

// The registers of a call to real mode: all zero, the host's real-mode
// stack (the client's private paragraphs), interrupts off in the flags.
void ClearRealCall() {
  memset(rm_regs, 0, kRcSize);
  Rc16(kRcFlags) = 0x0002;
  Rc16(kRcDs) = Rc16(kRcEs) = client_private;
  rm_ss = client_private;
  rm_sp = kPrivateBytes;
}

void CallRealInterrupt(uint8_t vector) {
  rm_kind = RM_INTERRUPT;
  rm_vector = vector;
  real_call();
}

// ------------------------------------------------------------ descriptors

// One descriptor's fields, from and to its eight bytes.
struct Descriptor {
  uint32_t lo = 0, hi = 0;
  uint32_t Base() const { return (lo >> 16) | (hi & 0xFF) << 16 | (hi & 0xFF000000u); }
  uint32_t RawLimit() const { return (lo & 0xFFFF) | (hi & 0x000F0000u); }
  bool Granular() const { return hi & 0x00800000u; }
  uint32_t Limit() const { return Granular() ? RawLimit() << 12 | 0xFFF : RawLimit(); }
  uint8_t Access() const { return static_cast<uint8_t>(hi >> 8); }
  uint8_t Extended() const { return static_cast<uint8_t>(hi >> 16) & 0xF0; }
  bool Present() const { return Access() & 0x80; }
  bool Code() const { return (Access() & 0x18) == 0x18; }
  bool Data() const { return (Access() & 0x18) == 0x10; }
  bool Big() const { return hi & 0x00400000u; }
  void SetBase(uint32_t b) {
    lo = (lo & 0xFFFF) | b << 16;
    hi = (hi & 0x00FFFF00u) | ((b >> 16) & 0xFF) | (b & 0xFF000000u);
  }
  // A limit in bytes: above 1 MiB - 1 page-granular (its low 12 bits set).
  void SetLimit(uint32_t l) {
    bool granular = l > 0xFFFFF;
    if (granular) l >>= 12;
    lo = (lo & 0xFFFF0000u) | (l & 0xFFFF);
    hi = (hi & ~0x008F0000u) | (l & 0x000F0000u) | (granular ? 0x00800000u : 0);
  }
  void SetAccess(uint8_t access, uint8_t extended) {
    hi = (hi & 0xFF0F00FFu) | uint32_t(access) << 8 | uint32_t(extended & 0xF0) << 16;
  }
};

// Who a descriptor of the LDT belongs to: a client's own (0000h, 000Ah,
// the first switch), a real-mode segment's (0002h), a DOS block's (0100h).
enum Owner : uint8_t { kFree, kClient, kSegment, kDosBlock };
Owner owners[LDT_ENTRIES];

Descriptor& LdtEntry(uint32_t index) { return reinterpret_cast<Descriptor*>(ldt)[index]; }
uint16_t SelectorOf(uint32_t index) { return static_cast<uint16_t>(index << 3 | 7); }

// The LDT index of a selector the client holds (TI set, RPL 3, in use),
// or 0.
uint32_t IndexOf(uint32_t selector) {
  selector &= 0xFFFF;
  if ((selector & 7) != 7) return 0;
  uint32_t index = selector >> 3;
  if (index == 0 || index >= LDT_ENTRIES || owners[index] == kFree) return 0;
  return index;
}

// The host's two descriptors at the client's privilege, as the client may
// meet them (its exception handlers' stack, the stubs it returns to).
bool HostDescriptor(uint32_t selector, Descriptor* d) {
  selector &= 0xFFFF;
  if (selector != SEL_DATA3 && selector != SEL_CODE3) return false;
  d->lo = 0xFFFF;
  d->hi = 0x00CF0000u | (selector == SEL_CODE3 ? 0xFA00u : 0xF200u);
  d->SetBase(host_linear);
  return true;
}

bool DescriptorOf(uint32_t selector, Descriptor* d) {
  if (uint32_t index = IndexOf(selector)) {
    *d = LdtEntry(index);
    return true;
  }
  return HostDescriptor(selector, d);
}

// Whether offsets [offset, offset + size) lie within the segment.
bool Within(const Descriptor& d, uint32_t offset, uint32_t size) {
  if (size == 0) size = 1;
  uint32_t last = offset + size - 1;
  if (last < offset) return false;
  if (d.Data() && (d.Access() & 0x04)) {  // expand-down
    uint32_t top = d.Big() ? 0xFFFFFFFFu : 0xFFFF;
    return offset > d.Limit() && last <= top;
  }
  return last <= d.Limit();
}

// The linear address of selector:offset for `size` bytes the host reads
// (and writes, when `write`) on the client's behalf; 0 when the selector
// or the range is not the client's to give.
uint32_t ClientAddress(uint32_t selector, uint32_t offset, uint32_t size, bool write) {
  Descriptor d;
  if (!DescriptorOf(selector, &d) || !d.Present()) return 0;
  if (d.Code() && (write || !(d.Access() & 0x02))) return 0;
  if (d.Data() && write && !(d.Access() & 0x02)) return 0;
  if (!Within(d, offset, size)) return 0;
  return d.Base() + offset;
}

// Whether the segment's linear range stays below 4 GiB.
bool RangeFits(const Descriptor& d) {
  if (d.Data() && (d.Access() & 0x04)) return true;  // expand-down: base..base+top
  return d.Base() + d.Limit() >= d.Base();
}

// The access bytes 0009h and 000Ch take: bit 4 set, DPL the client's 3;
// a present code segment readable and not conforming; CH bit 5 clear.
bool AccessAllowed(uint8_t access, uint8_t extended) {
  if (!(access & 0x10) || (access & 0x60) != 0x60) return false;
  if (extended & 0x20) return false;
  if ((access & 0x80) && (access & 0x08) && ((access & 0x04) || !(access & 0x02))) return false;
  return true;
}

// A selector a client may name as a handler's code: its own present code
// segment.
bool CodeSelector(uint32_t selector) {
  uint32_t index = IndexOf(selector);
  return index && LdtEntry(index).Present() && LdtEntry(index).Code();
}

// `count` consecutive free entries, each taken for `owner` as an empty
// data segment; the first index, or 0.
uint32_t TakeDescriptors(uint32_t count, Owner owner) {
  if (count == 0) return 0;
  for (uint32_t first = 1; first + count <= LDT_ENTRIES; ++first) {
    uint32_t n = 0;
    while (n < count && owners[first + n] == kFree) ++n;
    if (n == count) {
      for (uint32_t i = first; i < first + count; ++i) {
        owners[i] = owner;
        LdtEntry(i) = Descriptor{};
        LdtEntry(i).SetAccess(0xF2, 0x40);
      }
      return first;
    }
    first += n;
  }
  return 0;
}

void FreeDescriptor(uint32_t index) {
  owners[index] = kFree;
  LdtEntry(index) = Descriptor{};
}

uint32_t MakeSegment(uint32_t base, uint32_t limit, uint8_t access, Owner owner) {
  uint32_t index = TakeDescriptors(1, owner);
  if (!index) return 0;
  Descriptor& d = LdtEntry(index);
  d.SetBase(base);
  d.SetLimit(limit);
  d.SetAccess(access, 0);
  return index;
}

// A segment register the client may hold: null, or a present data or
// readable code segment it owns (a freed one reads as null).
uint32_t Loadable(uint32_t selector) {
  selector &= 0xFFFF;
  Descriptor d;
  if ((selector & ~3u) == 0 || !DescriptorOf(selector, &d) || !d.Present()) return 0;
  if (d.Code() && !(d.Access() & 0x02)) return 0;
  return selector;
}

// ----------------------------------------------------------------- memory

// The extended memory blocks given (0501h), sorted by address; the pool
// is [pool_linear, pool_linear + pool_bytes).
struct Block {
  uint32_t handle, base, size;
};
constexpr uint32_t kMaxBlocks = 64;
Block blocks[kMaxBlocks];
uint32_t block_count;
uint32_t next_handle;

constexpr uint32_t kPage = 4096;
uint32_t PageRound(uint32_t bytes) { return (bytes + kPage - 1) & ~(kPage - 1); }

// The free gap before block i (i == block_count: the gap at the end).
uint32_t GapStart(uint32_t i) { return i == 0 ? pool_linear : blocks[i - 1].base + blocks[i - 1].size; }
uint32_t GapEnd(uint32_t i) { return i == block_count ? pool_linear + pool_bytes : blocks[i].base; }

uint32_t LargestGap() {
  uint32_t largest = 0;
  for (uint32_t i = 0; i <= block_count; ++i)
    if (GapEnd(i) - GapStart(i) > largest) largest = GapEnd(i) - GapStart(i);
  return largest;
}

uint32_t FreeBytes() {
  uint32_t used = 0;
  for (uint32_t i = 0; i < block_count; ++i) used += blocks[i].size;
  return pool_bytes - used;
}

// The index of the block with this handle, or block_count.
uint32_t FindBlock(uint32_t handle) {
  uint32_t i = 0;
  while (i < block_count && blocks[i].handle != handle) ++i;
  return i;
}

// Takes `size` bytes (page-rounded) first-fit; the block's index, or
// block_count with `error` set.
uint32_t TakeBlock(uint32_t size, uint32_t* error) {
  if (block_count == kMaxBlocks) {
    *error = 0x8016;  // handle unavailable
    return block_count;
  }
  for (uint32_t i = 0; i <= block_count; ++i) {
    if (GapEnd(i) - GapStart(i) < size) continue;
    uint32_t base = GapStart(i);
    for (uint32_t j = block_count; j > i; --j) blocks[j] = blocks[j - 1];
    blocks[i] = Block{++next_handle, base, size};
    ++block_count;
    return i;
  }
  *error = 0x8013;  // physical memory unavailable
  return block_count;
}

void DropBlock(uint32_t i) {
  for (uint32_t j = i; j + 1 < block_count; ++j) blocks[j] = blocks[j + 1];
  --block_count;
}

// The DOS blocks given (0100h): the first selector, how many, the segment.
struct DosBlock {
  uint32_t first, count, segment;
};
constexpr uint32_t kMaxDosBlocks = 32;
DosBlock dos_blocks[kMaxDosBlocks];
uint32_t dos_block_count;

uint32_t DescriptorsFor(uint32_t paragraphs) { return (paragraphs + 0xFFF) >> 12; }

// Sets the descriptors of a DOS block of `paragraphs` at `segment`: each
// 64 KiB further, the first reaching the whole block.
void DescribeDosBlock(uint32_t first, uint32_t count, uint32_t segment, uint32_t paragraphs) {
  uint32_t bytes = paragraphs << 4;
  for (uint32_t i = 0; i < count; ++i) {
    Descriptor& d = LdtEntry(first + i);
    uint32_t rest = bytes - (i << 16);
    d.SetBase((segment << 4) + (i << 16));
    d.SetLimit(i == 0 ? bytes - 1 : (rest > 0x10000 ? 0xFFFF : rest - 1));
    d.SetAccess(0xF2, i == 0 && bytes > 0x10000 ? 0x40 : 0);
  }
}

// ---------------------------------------------------- the client's state

struct FarPointer {
  uint32_t offset;
  uint32_t selector;
};
FarPointer exception_handlers[32];
FarPointer interrupt_handlers[256];
uint32_t current_exception;

FarPointer DefaultException() { return {reinterpret_cast<uint32_t>(default_exc_stub), SEL_CODE3}; }
FarPointer DefaultInterrupt(uint32_t vector) {
  return {reinterpret_cast<uint32_t>(default_int_stubs) + 3 * vector, SEL_CODE3};
}
bool Same(const FarPointer& a, const FarPointer& b) { return a.offset == b.offset && a.selector == b.selector; }

struct SavedVector {
  uint8_t vector, unused;
  uint16_t offset, segment;
};
static_assert(sizeof(SavedVector) == 6, "saved_vectors in dpmihost.S");
SavedVector* SavedVectors() { return reinterpret_cast<SavedVector*>(saved_vectors); }

uint32_t& RealVector(uint32_t vector) { return Linear<uint32_t>(vector * 4); }

// -------------------------------------------------------------- messages

char message[128];
uint32_t message_length;

void Put(const char* text) {
  while (*text && message_length < sizeof message) message[message_length++] = *text++;
}
void PutHex(uint32_t v, int digits) {
  for (int i = digits - 1; i >= 0; --i) {
    uint32_t nibble = (v >> (4 * i)) & 0xF;
    char c[2] = {static_cast<char>(nibble < 10 ? '0' + nibble : 'A' + nibble - 10), 0};
    Put(c);
  }
}

// The message so far on standard error, through DOS.
void SayMessage() {
  ClearRealCall();
  Rc32(kRcEax) = 0x4000;
  Rc32(kRcEbx) = 2;
  Rc32(kRcEcx) = message_length;
  Rc32(kRcEdx) = reinterpret_cast<uint32_t>(message);
  Rc16(kRcDs) = host_segment;
  CallRealInterrupt(0x21);
  message_length = 0;
}

// ------------------------------------------------------------ the client's end

// Ends the client through DOS (INT 21h AH=4Ch in real mode): DOS frees
// its memory and goes to client_ended, which puts back what the host
// changed in real mode. The environment's segment goes back first.
[[noreturn]] void EndClient(uint8_t code) {
  Linear<uint16_t>(uint32_t(client_psp) * 16 + 0x2C) = client_environment;
  ClearRealCall();
  Rc32(kRcEax) = 0x4C00u | code;
  CallRealInterrupt(0x21);
  for (;;) {
  }
}

void Begin() {
  message_length = 0;
  Put("DPMIHOST: ");
}

// The message so far, where the client was, and the client's end.
[[noreturn]] void EndClientAt(const Frame* f) {
  Put(" at ");
  PutHex(f->cs, 4);
  Put(":");
  PutHex(f->eip, 8);
  Put(", the client is ended\r\n");
  SayMessage();
  EndClient(EXIT_CLIENT_FAULT);
}

[[noreturn]] void EndClientFor(const char* why, const Frame* f) {
  Begin();
  Put(why);
  EndClientAt(f);
}

// A fault in the host's own code: said on the screen, and the machine
// stops.
[[noreturn]] void HostFault(const Frame* f) {
  static const char text[] = "DPMIHOST: fault in the host";
  uint16_t* screen = &Linear<uint16_t>(0xB8000);
  for (uint32_t i = 0; text[i]; ++i) screen[i] = static_cast<uint16_t>(0x4F00 | uint8_t(text[i]));
  screen[40] = static_cast<uint16_t>(0x4F00 | "0123456789ABCDEF"[(f->vector >> 4) & 0xF]);
  screen[41] = static_cast<uint16_t>(0x4F00 | "0123456789ABCDEF"[f->vector & 0xF]);
  for (;;) asm volatile("cli; hlt");
}

// ------------------------------------------------------------- refusals

void Refuse(Frame* f, uint16_t function, uint16_t error) {
  if (refusals_kept < REFUSALS_KEPT) {
    uint16_t* kept = reinterpret_cast<uint16_t*>(refused_list) + 2 * refusals_kept;
    kept[0] = function;
    kept[1] = error;
    ++refusals_kept;
  }
  ++refused_count;
  SetLow16(f->eax, error);
  f->eflags |= kCarry;
  if (verbose) {
    Begin();
    Put("refused INT 31h AX=");
    PutHex(function, 4);
    Put("h with ");
    PutHex(error, 4);
    Put("h\r\n");
    SayMessage();
  }
}

// ------------------------------------------------- the client's stack

// Pushes a 32-bit value on the client's stack (SP alone on a 16-bit
// stack); false when the stack cannot take it.
bool PushClient(Frame* f, uint32_t value) {
  Descriptor d;
  if (!DescriptorOf(f->ss, &d) || !d.Present() || !d.Data() || !(d.Access() & 0x02)) return false;
  uint32_t esp = d.Big() ? f->esp - 4 : ((f->esp - 4) & 0xFFFF);
  if (!Within(d, esp, 4)) return false;
  Linear<uint32_t>(d.Base() + esp) = value;
  f->esp = d.Big() ? esp : (f->esp & 0xFFFF0000u) | esp;
  return true;
}

bool PopClient(Frame* f, uint32_t* value) {
  Descriptor d;
  if (!DescriptorOf(f->ss, &d) || !d.Present() || !d.Data()) return false;
  uint32_t esp = d.Big() ? f->esp : (f->esp & 0xFFFF);
  if (!Within(d, esp, 4)) return false;
  *value = Linear<uint32_t>(d.Base() + esp);
  f->esp = d.Big() ? esp + 4 : (f->esp & 0xFFFF0000u) | ((esp + 4) & 0xFFFF);
  return true;
}

uint32_t ClientFlags(uint32_t flags) { return (flags & kClientFlags) | kForcedFlags; }

// The handler runs as the CPU would call it: an IRET frame on the
// client's stack, interrupts and the trap flag off.
void CallClientHandler(Frame* f, const FarPointer& handler) {
  if (!PushClient(f, f->eflags) || !PushClient(f, f->cs) || !PushClient(f, f->eip))
    EndClientFor("a stack that takes no interrupt", f);
  f->cs = handler.selector;
  f->eip = handler.offset;
  f->eflags &= ~(kInterrupts | kTrap);
}

// ---------------------------------------------------- INT 31h functions

// Each takes the frame and the function's AX; success leaves CF clear.
void Int31(Frame* f);

void ReflectToRealMode(Frame* f, uint8_t vector) {
  ClearRealCall();
  Rc32(kRcEax) = f->eax;
  Rc32(kRcEbx) = f->ebx;
  Rc32(kRcEcx) = f->ecx;
  Rc32(kRcEdx) = f->edx;
  Rc32(kRcEsi) = f->esi;
  Rc32(kRcEdi) = f->edi;
  Rc32(kRcEbp) = f->ebp;
  Rc16(kRcFlags) = static_cast<uint16_t>((f->eflags & 0x0FD5) | 0x0002);
  CallRealInterrupt(vector);
  f->eax = Rc32(kRcEax);
  f->ebx = Rc32(kRcEbx);
  f->ecx = Rc32(kRcEcx);
  f->edx = Rc32(kRcEdx);
  f->esi = Rc32(kRcEsi);
  f->edi = Rc32(kRcEdi);
  f->ebp = Rc32(kRcEbp);
  f->eflags = (f->eflags & ~kArithmeticFlags) | (Rc16(kRcFlags) & kArithmeticFlags);
}

// A software interrupt no handler of the client's took: INT 31h, the end
// through INT 21h AH=4Ch, INT 2Fh AX=1686h (protected mode), else real
// mode's handler with the client's general registers.
void ServeInterrupt(Frame* f, uint8_t vector) {
  if (vector == 0x31) return Int31(f);
  if (vector == 0x21 && High8(f->eax) == 0x4C) EndClient(Low8(f->eax));
  if (vector == 0x2F && Low16(f->eax) == 0x1686) {
    SetLow16(f->eax, 0);
    return;
  }
  ReflectToRealMode(f, vector);
}

void SoftwareInterrupt(Frame* f, uint8_t vector) {
  if (!Same(interrupt_handlers[vector], DefaultInterrupt(vector)))
    return CallClientHandler(f, interrupt_handlers[vector]);
  ServeInterrupt(f, vector);
}

void HardwareInterrupt(Frame* f, uint8_t vector) {
  if (!Same(interrupt_handlers[vector], DefaultInterrupt(vector)))
    return CallClientHandler(f, interrupt_handlers[vector]);
  ClearRealCall();
  CallRealInterrupt(vector);
}

// An exception: to the client's handler (0203h) on the locked stack, as
// DPMI 0.9 lays out the 32-bit frame; else the client ends.
void Exception(Frame* f, uint32_t vector) {
  current_exception = vector;
  const FarPointer& handler = exception_handlers[vector];
  if (Same(handler, DefaultException())) {
    Begin();
    Put("exception ");
    PutHex(vector, 2);
    Put("h, error code ");
    PutHex(f->error, 4);
    Put("h");
    EndClientAt(f);
  }
  const uint32_t frame[8] = {reinterpret_cast<uint32_t>(exc_return_stub), SEL_CODE3, f->error, f->eip, f->cs,
                             f->eflags, f->esp, f->ss};
  uint32_t esp = f->ss == SEL_DATA3 ? f->esp : reinterpret_cast<uint32_t>(locked_stack_top);
  if (esp < reinterpret_cast<uint32_t>(locked_stack_top) - LOCKED_STACK_BYTES + sizeof frame)
    EndClientFor("exceptions nested beyond the locked stack", f);
  esp -= sizeof frame;
  for (uint32_t i = 0; i < 8; ++i) reinterpret_cast<uint32_t*>(esp)[i] = frame[i];
  f->ss = SEL_DATA3;
  f->esp = esp;
  f->cs = handler.selector;
  f->eip = handler.offset;
  f->eflags &= ~(kInterrupts | kTrap);
}

// The client's exception handler returned (RETF to exc_return_stub): the
// frame on the locked stack, as the handler left it, says where the
// client goes on.
void ExceptionReturn(Frame* f) {
  uint32_t v[6];
  for (uint32_t i = 0; i < 6; ++i)
    if (!PopClient(f, &v[i])) EndClientFor("an exception frame out of reach", f);
  Descriptor code, stack;
  bool code_ok = DescriptorOf(v[2], &code) && code.Present() && code.Code();
  bool stack_ok = DescriptorOf(v[5], &stack) && stack.Present() && stack.Data() && (stack.Access() & 0x02);
  if (!code_ok || !stack_ok) EndClientFor("an exception handler's return to selectors not the client's", f);
  f->eip = v[1];
  f->cs = v[2] & 0xFFFF;
  f->eflags = ClientFlags(v[3]);
  f->esp = v[4];
  f->ss = v[5] & 0xFFFF;
}

// Whether the byte at the client's CS:EIP + `at` reads as `b`.
bool CodeByte(const Frame* f, uint32_t at, uint8_t* b) {
  uint32_t address = ClientAddress(f->cs, f->eip + at, 1, false);
  Descriptor d;
  if (!address && DescriptorOf(f->cs, &d) && d.Present() && Within(d, f->eip + at, 1))
    address = d.Base() + f->eip + at;  // execute-only code
  if (!address) return false;
  *b = Linear<uint8_t>(address);
  return true;
}

}  // namespace

extern "C" void host_dispatch(Frame* f) {
  if ((f->cs & 3) != 3) HostFault(f);
  uint32_t vector = f->vector & 0xFF;
  bool hardware = f->vector & 0x100;
  if (!hardware && (vector == 0x09 || vector == 0x0F)) hardware = InService(0x20) & (1u << (vector - 8));
  if (!hardware && vector >= 0x70 && vector <= 0x77) hardware = InService(0xA0) & (1u << (vector - 0x70));
  if (hardware) {
    HardwareInterrupt(f, static_cast<uint8_t>(vector));
  } else if (f->cs == SEL_CODE3) {
    // The host's own stubs at the client's privilege.
    if (vector == 0xF3) {
      ExceptionReturn(f);
    } else if (vector == 0xF4) {
      Begin();
      Put("exception ");
      PutHex(current_exception, 2);
      Put("h passed on to the host");
      EndClientAt(f);
    } else if (vector == 0xF6) {
      // A default interrupt handler: the vector follows the INT; the
      // handler returns as with IRET.
      uint8_t n = Linear<uint8_t>(host_linear + f->eip);
      ServeInterrupt(f, n);
      uint32_t eip, cs, flags;
      if (!PopClient(f, &eip) || !PopClient(f, &cs) || !PopClient(f, &flags))
        EndClientFor("an interrupt frame out of reach", f);
      f->eip = eip;
      f->cs = cs & 0xFFFF;
      f->eflags = ClientFlags((flags & ~kArithmeticFlags) | (f->eflags & kArithmeticFlags));
    } else {
      EndClientFor("an interrupt from the host's stubs", f);
    }
  } else if (vector < 0x10) {
    // INT n, INT 3 and INTO below 10h meet a gate of privilege 0: a GP
    // fault whose error code names the gate, at the instruction.
    uint8_t op = 0, n = 0;
    if (vector == 13 && (f->error & 7) == 2 && CodeByte(f, 0, &op)) {
      uint32_t gate = f->error >> 3;
      if (op == 0xCD && CodeByte(f, 1, &n) && n == gate) {
        f->eip += 2;
        return SoftwareInterrupt(f, n);
      }
      if ((op == 0xCC && gate == 3) || (op == 0xCE && gate == 4)) {
        f->eip += 1;
        return SoftwareInterrupt(f, static_cast<uint8_t>(gate));
      }
    }
    Exception(f, vector);
  } else {
    SoftwareInterrupt(f, static_cast<uint8_t>(vector));
  }
  f->eflags = ClientFlags(f->eflags);
  f->ds = Loadable(f->ds);
  f->es = Loadable(f->es);
  f->fs = Loadable(f->fs);
  f->gs = Loadable(f->gs);
}

// The first switch: the client's descriptors for its real-mode CS, DS and
// SS (64 KiB each), ES its PSP (256 bytes), its environment's selector in
// the PSP; no memory, handlers or vectors of its own yet.
extern "C" void client_start(Frame* f) {
  for (uint32_t i = 0; i < LDT_ENTRIES; ++i) FreeDescriptor(i);
  for (uint32_t i = 0; i < 32; ++i) exception_handlers[i] = DefaultException();
  for (uint32_t i = 0; i < 256; ++i) interrupt_handlers[i] = DefaultInterrupt(i);
  block_count = 0;
  next_handle = 0;
  dos_block_count = 0;
  saved_vector_count = 0;
  ++clients_run;
  memset(f, 0, sizeof *f);
  uint32_t cs = MakeSegment(uint32_t(client_cs) << 4, 0xFFFF, 0xFA, kClient);
  uint32_t ds = MakeSegment(uint32_t(client_ds) << 4, 0xFFFF, 0xF2, kClient);
  uint32_t ss = client_ss == client_ds ? ds : MakeSegment(uint32_t(client_ss) << 4, 0xFFFF, 0xF2, kClient);
  uint32_t psp = MakeSegment(uint32_t(client_psp) << 4, 0xFF, 0xF2, kClient);
  if (client_environment) {
    // The environment's size from its memory block's header.
    uint32_t paragraphs = Linear<uint16_t>((uint32_t(client_environment) - 1) * 16 + 3);
    uint32_t env = MakeSegment(uint32_t(client_environment) << 4, paragraphs * 16 - 1, 0xF2, kClient);
    Linear<uint16_t>(uint32_t(client_psp) * 16 + 0x2C) = SelectorOf(env);
  }
  f->cs = SelectorOf(cs);
  f->eip = client_ip;
  f->ds = SelectorOf(ds);
  f->ss = SelectorOf(ss);
  f->esp = uint32_t(client_sp) + 4;
  f->es = SelectorOf(psp);
  f->eflags = ClientFlags(client_flags) & ~kCarry;
  f->eax = 0;
  f->ebx = client_ebx;
  f->ecx = client_ecx;
  f->edx = client_edx;
  f->esi = client_esi;
  f->edi = client_edi;
  f->ebp = client_ebp;
}

namespace {

// 0300h-0302h: the structure at ES:EDI is the call; CX words of the
// client's stack go on the real-mode stack first.
void CallRealMode(Frame* f, uint16_t function) {
  if (High8(f->ebx) & 0xFE) return Refuse(f, function, 0x8021);
  uint32_t at = ClientAddress(f->es, f->edi, kRcSize, true);
  if (!at) return Refuse(f, function, IndexOf(f->es) || Loadable(f->es) ? 0x8021 : 0x8022);
  uint32_t words = Low16(f->ecx);
  memcpy(rm_regs, &Linear<uint8_t>(at), kRcSize);
  if (Rc16(kRcSs) == 0 && Rc16(kRcSp) == 0) {
    rm_ss = client_private;
    rm_sp = kPrivateBytes;
  } else {
    rm_ss = Rc16(kRcSs);
    rm_sp = Rc16(kRcSp);
  }
  if (words) {
    uint32_t from = ClientAddress(f->ss, f->esp, words * 2, false);
    if (!from || rm_sp < words * 2 + 64) return Refuse(f, function, 0x8021);
    rm_sp = static_cast<uint16_t>(rm_sp - words * 2);
    CopyLinear(uint32_t(rm_ss) * 16 + rm_sp, from, words * 2);
  }
  if (function == 0x0300) {
    if (Low8(f->ebx) == 0x21 && High8(Rc32(kRcEax)) == 0x4C) EndClient(Low8(Rc32(kRcEax)));
    rm_kind = RM_INTERRUPT;
    rm_vector = Low8(f->ebx);
  } else {
    rm_kind = function == 0x0301 ? RM_FAR_CALL : RM_IRET_CALL;
  }
  real_call();
  // The registers, flags and segments come back; CS:IP and SS:SP stay.
  memcpy(&Linear<uint8_t>(at), rm_regs, kRcIp);
}

void DosMemory(Frame* f, uint16_t function) {
  if (function == 0x0100) {
    uint32_t paragraphs = Low16(f->ebx);
    if (paragraphs == 0) return Refuse(f, function, 0x8021);
    if (dos_block_count == kMaxDosBlocks) return Refuse(f, function, 0x8011);
    uint32_t count = DescriptorsFor(paragraphs);
    uint32_t first = TakeDescriptors(count, kDosBlock);
    if (!first) return Refuse(f, function, 0x8011);
    ClearRealCall();
    Rc32(kRcEax) = 0x4800;
    Rc32(kRcEbx) = paragraphs;
    CallRealInterrupt(0x21);
    if (Rc16(kRcFlags) & kCarry) {
      for (uint32_t i = 0; i < count; ++i) FreeDescriptor(first + i);
      // DOS's own answer: its error, the largest block it has.
      SetLow16(f->eax, Rc32(kRcEax));
      SetLow16(f->ebx, Rc32(kRcEbx));
      f->eflags |= kCarry;
      return;
    }
    uint32_t segment = Low16(Rc32(kRcEax));
    DescribeDosBlock(first, count, segment, paragraphs);
    dos_blocks[dos_block_count++] = DosBlock{first, count, segment};
    SetLow16(f->eax, segment);
    SetLow16(f->edx, SelectorOf(first));
    return;
  }
  uint32_t index = IndexOf(f->edx);
  uint32_t b = 0;
  while (b < dos_block_count && dos_blocks[b].first != index) ++b;
  if (!index || b == dos_block_count) return Refuse(f, function, 0x8022);
  DosBlock& block = dos_blocks[b];
  ClearRealCall();
  Rc16(kRcEs) = static_cast<uint16_t>(block.segment);
  if (function == 0x0101) {
    Rc32(kRcEax) = 0x4900;
    CallRealInterrupt(0x21);
    if (Rc16(kRcFlags) & kCarry) {
      SetLow16(f->eax, Rc32(kRcEax));
      f->eflags |= kCarry;
      return;
    }
    for (uint32_t i = 0; i < block.count; ++i) FreeDescriptor(block.first + i);
    dos_blocks[b] = dos_blocks[--dos_block_count];
    return;
  }
  // 0102h: the block resized in place; more descriptors only where the
  // entries behind it are free.
  uint32_t paragraphs = Low16(f->ebx);
  if (paragraphs == 0) return Refuse(f, function, 0x8021);
  uint32_t count = DescriptorsFor(paragraphs);
  for (uint32_t i = block.count; i < count; ++i)
    if (block.first + i >= LDT_ENTRIES || owners[block.first + i] != kFree) return Refuse(f, function, 0x8011);
  Rc32(kRcEax) = 0x4A00;
  Rc32(kRcEbx) = paragraphs;
  CallRealInterrupt(0x21);
  if (Rc16(kRcFlags) & kCarry) {
    SetLow16(f->eax, Rc32(kRcEax));
    SetLow16(f->ebx, Rc32(kRcEbx));
    f->eflags |= kCarry;
    return;
  }
  for (uint32_t i = block.count; i < count; ++i) owners[block.first + i] = kDosBlock;
  for (uint32_t i = count; i < block.count; ++i) FreeDescriptor(block.first + i);
  block.count = count;
  DescribeDosBlock(block.first, count, block.segment, paragraphs);
}

void MemoryInfo(Frame* f, uint16_t function) {
  uint32_t at = ClientAddress(f->es, f->edi, 48, true);
  if (!at) return Refuse(f, function, 0x8021);
  uint32_t* info = &Linear<uint32_t>(at);
  uint32_t largest = LargestGap(), free_pages = FreeBytes() / kPage, pages = pool_bytes / kPage;
  const uint32_t values[12] = {largest,    largest / kPage, largest / kPage, pages,      pages,      free_pages,
                               pages,      free_pages,      0xFFFFFFFFu,     0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  for (uint32_t i = 0; i < 12; ++i) info[i] = values[i];
}

void ExtendedMemory(Frame* f, uint16_t function) {
  if (function == 0x0501) {
    uint32_t size = Pair(f->ebx, f->ecx);
    if (size == 0) return Refuse(f, function, 0x8021);
    uint32_t error = 0;
    uint32_t i = TakeBlock(PageRound(size), &error);
    if (i == block_count) return Refuse(f, function, static_cast<uint16_t>(error));
    SetLow16(f->ebx, blocks[i].base >> 16);
    SetLow16(f->ecx, blocks[i].base);
    SetLow16(f->esi, blocks[i].handle >> 16);
    SetLow16(f->edi, blocks[i].handle);
    return;
  }
  uint32_t handle = Pair(f->esi, f->edi);
  uint32_t i = FindBlock(handle);
  if (handle == 0 || i == block_count) return Refuse(f, function, 0x8023);
  if (function == 0x0502) return DropBlock(i);
  // 0503h: in place where the gap behind allows, else moved.
  uint32_t size = Pair(f->ebx, f->ecx);
  if (size == 0) return Refuse(f, function, 0x8021);
  size = PageRound(size);
  if (blocks[i].base + size <= GapEnd(i + 1)) {
    blocks[i].size = size;
  } else {
    Block old = blocks[i];
    DropBlock(i);
    uint32_t error = 0;
    uint32_t j = TakeBlock(size, &error);
    if (j == block_count) {
      // Put the old block back where it was.
      uint32_t k = 0;
      while (k < block_count && blocks[k].base < old.base) ++k;
      for (uint32_t m = block_count; m > k; --m) blocks[m] = blocks[m - 1];
      blocks[k] = old;
      ++block_count;
      return Refuse(f, function, static_cast<uint16_t>(error));
    }
    blocks[j].handle = old.handle;
    --next_handle;
    CopyLinear(blocks[j].base, old.base, old.size < size ? old.size : size);
    i = j;
  }
  SetLow16(f->ebx, blocks[i].base >> 16);
  SetLow16(f->ecx, blocks[i].base);
  SetLow16(f->esi, blocks[i].handle >> 16);
  SetLow16(f->edi, blocks[i].handle);
}

void Descriptors(Frame* f, uint16_t function) {
  switch (function) {
    case 0x0000: {
      uint32_t count = Low16(f->ecx);
      if (count == 0) return Refuse(f, function, 0x8021);
      uint32_t first = TakeDescriptors(count, kClient);
      if (!first) return Refuse(f, function, 0x8011);
      return SetLow16(f->eax, SelectorOf(first));
    }
    case 0x0001: {
      uint32_t index = IndexOf(f->ebx);
      if (!index || owners[index] != kClient) return Refuse(f, function, 0x8022);
      return FreeDescriptor(index);
    }
    case 0x0002: {
      uint32_t base = uint32_t(Low16(f->ebx)) << 4;
      for (uint32_t i = 1; i < LDT_ENTRIES; ++i)
        if (owners[i] == kSegment && LdtEntry(i).Base() == base) return SetLow16(f->eax, SelectorOf(i));
      uint32_t index = MakeSegment(base, 0xFFFF, 0xF2, kSegment);
      if (!index) return Refuse(f, function, 0x8011);
      return SetLow16(f->eax, SelectorOf(index));
    }
    case 0x0003:
      return SetLow16(f->eax, 8);
    case 0x0006: {
      uint32_t index = IndexOf(f->ebx);
      if (!index) return Refuse(f, function, 0x8022);
      uint32_t base = LdtEntry(index).Base();
      SetLow16(f->ecx, base >> 16);
      return SetLow16(f->edx, base);
    }
    case 0x000A: {
      uint32_t index = IndexOf(f->ebx);
      if (!index) return Refuse(f, function, 0x8022);
      uint32_t alias = TakeDescriptors(1, kClient);
      if (!alias) return Refuse(f, function, 0x8011);
      LdtEntry(alias) = LdtEntry(index);
      LdtEntry(alias).SetAccess(0xF2, LdtEntry(index).Extended());
      return SetLow16(f->eax, SelectorOf(alias));
    }
    case 0x000B: {
      uint32_t index = IndexOf(f->ebx);
      if (!index) return Refuse(f, function, 0x8022);
      uint32_t at = ClientAddress(f->es, f->edi, 8, true);
      if (!at) return Refuse(f, function, 0x8021);
      Linear<Descriptor>(at) = LdtEntry(index);
      return;
    }
  }
  // 0007h-0009h and 000Ch change a descriptor of the client's own.
  uint32_t index = IndexOf(f->ebx);
  if (!index || owners[index] != kClient) return Refuse(f, function, 0x8022);
  Descriptor d = LdtEntry(index);
  if (function == 0x0007) {
    d.SetBase(Pair(f->ecx, f->edx));
  } else if (function == 0x0008) {
    uint32_t limit = Pair(f->ecx, f->edx);
    if (limit > 0xFFFFF && (limit & 0xFFF) != 0xFFF) return Refuse(f, function, 0x8021);
    d.SetLimit(limit);
  } else if (function == 0x0009) {
    uint8_t access = Low8(f->ecx), extended = High8(f->ecx);
    if (!AccessAllowed(access, extended)) return Refuse(f, function, 0x8021);
    d.SetAccess(access, extended);
  } else {
    uint32_t at = ClientAddress(f->es, f->edi, 8, false);
    if (!at) return Refuse(f, function, 0x8021);
    d = Linear<Descriptor>(at);
    if (!AccessAllowed(d.Access(), d.Extended())) return Refuse(f, function, 0x8021);
  }
  if (!RangeFits(d)) return Refuse(f, function, 0x8025);
  LdtEntry(index) = d;
}

void Vectors(Frame* f, uint16_t function) {
  uint32_t vector = Low8(f->ebx);
  switch (function) {
    case 0x0200: {
      uint32_t v = RealVector(vector);
      SetLow16(f->ecx, v >> 16);
      return SetLow16(f->edx, v);
    }
    case 0x0201: {
      // The first value a client replaces goes back when it ends.
      uint32_t i = 0;
      while (i < saved_vector_count && SavedVectors()[i].vector != vector) ++i;
      if (i == saved_vector_count) {
        if (i == SAVED_VECTORS) return Refuse(f, function, 0x8021);
        uint32_t old = RealVector(vector);
        SavedVectors()[i] = SavedVector{static_cast<uint8_t>(vector), 0, Low16(old), Low16(old >> 16)};
        ++saved_vector_count;
      }
      RealVector(vector) = Pair(f->ecx, f->edx);
      return;
    }
    case 0x0202:
    case 0x0204: {
      if (function == 0x0202 && vector >= 32) return Refuse(f, function, 0x8021);
      const FarPointer& p = function == 0x0202 ? exception_handlers[vector] : interrupt_handlers[vector];
      SetLow16(f->ecx, p.selector);
      f->edx = p.offset;
      return;
    }
    case 0x0203:
    case 0x0205: {
      if (function == 0x0203 && vector >= 32) return Refuse(f, function, 0x8021);
      FarPointer p{f->edx, Low16(f->ecx)};
      FarPointer host = function == 0x0203 ? DefaultException() : DefaultInterrupt(vector);
      if (!Same(p, host) && !CodeSelector(p.selector)) return Refuse(f, function, 0x8022);
      (function == 0x0203 ? exception_handlers[vector] : interrupt_handlers[vector]) = p;
      return;
    }
  }
}

void Int31(Frame* f) {
  const uint16_t function = Low16(f->eax);
  f->eflags &= ~kCarry;
  switch (function) {
    case 0x0000: case 0x0001: case 0x0002: case 0x0003: case 0x0006: case 0x0007:
    case 0x0008: case 0x0009: case 0x000A: case 0x000B: case 0x000C:
      return Descriptors(f, function);
    case 0x0100: case 0x0101: case 0x0102:
      return DosMemory(f, function);
    case 0x0200: case 0x0201: case 0x0202: case 0x0203: case 0x0204: case 0x0205:
      return Vectors(f, function);
    case 0x0300: case 0x0301: case 0x0302:
      return CallRealMode(f, function);
    case 0x0305:
      // No state to keep: the routines return at once.
      SetLow16(f->eax, 0);
      SetLow16(f->ebx, host_segment);
      SetLow16(f->ecx, reinterpret_cast<uint32_t>(rm_retf_stub));
      SetLow16(f->esi, SEL_CODE3);
      f->edi = reinterpret_cast<uint32_t>(pm_retf_stub);
      return;
    case 0x0400:
      SetLow16(f->eax, 0x005A);  // 0.90
      // A 386 host; interrupts reflected to real mode, or to V86 mode.
      SetLow16(f->ebx, host_mode == MODE_RAW ? 0x0003 : 0x0001);
      SetLow8(f->ecx, 3);
      SetLow16(f->edx, 0x0870);
      return;
    case 0x0500:
      return MemoryInfo(f, function);
    case 0x0501: case 0x0502: case 0x0503:
      return ExtendedMemory(f, function);
    case 0x0600: case 0x0601: {
      // Nothing is paged out: locking only checks the range.
      uint32_t base = Pair(f->ebx, f->ecx), size = Pair(f->esi, f->edi);
      if (size && base + size - 1 < base) return Refuse(f, function, 0x8025);
      return;
    }
    case 0x0900: case 0x0901: case 0x0902: {
      SetLow8(f->eax, (f->eflags & kInterrupts) ? 1 : 0);
      if (function == 0x0900) f->eflags &= ~kInterrupts;
      if (function == 0x0901) f->eflags |= kInterrupts;
      return;
    }
  }
  Refuse(f, function, 0x8001);
}

}  // namespace
