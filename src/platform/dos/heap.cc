#include "platform/dos/heap.h"

#include <cstdint>
#include <new>

#include "platform/dos_terms.h"
#include "platform/dos/real_mode.h"
#include "platform/dos/runtime_errors.h"
#include "platform/dos/stack_guard.h"
#include "platform/run_end.h"

extern "C" {
extern char __heap_start[], __heap_end[], __memory_end[];
// The end of the memory behind the image's start: __memory_end, or further
// in an extended block, whose rest behind the stack is heap too.
extern uint32_t dos_image_end;
}

namespace fc::dosx {
namespace {

// Every block starts with its size (header included, a multiple of 8);
// a free block also links to the next free block, in address order.
struct Block {
  size_t size;
  Block* next_free;
};

constexpr size_t kHeader = 8;
constexpr size_t kMinimum = 16;

struct Heap {
  Block* free_list = nullptr;
  char* top = nullptr;  // the end of the highest block from DOS
  bool ready = false;
  bool broken = false;  // found written over: its free list is given up
};

Heap g_heap;  // the program's one heap

void Prepare() {
  if (g_heap.ready) return;
  g_heap.ready = true;
  auto* first = reinterpret_cast<Block*>(__heap_start);
  first->size = static_cast<size_t>(__heap_end - __heap_start) & ~size_t{7};
  first->next_free = nullptr;
  g_heap.free_list = first;
  g_heap.top = __memory_end;
}

// DOS's blocks are the heap's only while the image lies in conventional
// memory, below them; in extended memory the rest of the image's block
// behind the stack gives the heap more instead.
bool DosGivesHeap() { return ImageBase() < 0x100000; }

size_t SpareBytes() {
  const uint32_t top = reinterpret_cast<uint32_t>(g_heap.top);
  return dos_image_end > top ? (dos_image_end - top) & ~size_t{7} : 0;
}

size_t BlockSizeFor(size_t bytes) {
  size_t size = (bytes + kHeader + 7) & ~size_t{7};
  return size < kMinimum ? kMinimum : size;
}

char* End(Block* b) { return reinterpret_cast<char*>(b) + b->size; }

void Insert(Block* b);

// A block of at least this much is asked from DOS when the heap is full.
constexpr size_t kGrowth = 32 * 1024;

// The paragraphs DOS could give now (AH=48h with BX=FFFFh fails and says).
size_t DosFreeBytes() {
  if (!DosGivesHeap()) return SpareBytes();
  Registers r;
  r.eax = 0x4800;
  r.ebx = 0xFFFF;
  Dos(r);
  return size_t{r.bx()} * 16;
}

// More heap from DOS, or from the spare rest of an extended block, which
// is handed out from its start on as DOS would: a block of its own, which
// DOS gives back when the process ends. Only a block above the image can be reached, as every
// address of the program is an offset from the image's start.
bool Grow(size_t size) {
  size_t want = size + 16 > kGrowth ? size + 16 : kGrowth;
  size_t free_bytes = DosFreeBytes();
  if (free_bytes < size + 16) return false;
  if (want > free_bytes) want = free_bytes;
  if (!DosGivesHeap()) {
    auto* block = reinterpret_cast<Block*>(g_heap.top);
    block->size = want & ~size_t{7};
    g_heap.top = End(block);
    Insert(block);
    return true;
  }
  Registers r;
  r.eax = 0x4800;
  r.ebx = static_cast<uint32_t>((want + 15) / 16);
  Dos(r);
  if (r.carry()) return false;
  uint32_t linear = uint32_t{r.ax()} * 16;
  if (linear < ImageBase()) return false;
  auto* block = reinterpret_cast<Block*>(linear - ImageBase());
  block->size = (r.bx() * size_t{16}) & ~size_t{7};
  if (End(block) > g_heap.top) g_heap.top = End(block);
  Insert(block);
  return true;
}

// A block lies in the heap's own memory or above the program's block
// (which ends behind __memory_end: DOS's blocks, or the rest of an
// extended block), on an 8-byte
// boundary, with a size that ends inside the same part.
bool IsHeapBlock(const Block* b) {
  const char* at = reinterpret_cast<const char*>(b);
  const bool own = at >= __heap_start && at < __heap_end;
  const bool from_dos = at >= __memory_end && at < g_heap.top;
  if ((!own && !from_dos) || reinterpret_cast<uint32_t>(at) % 8 != 0) return false;
  return b->size >= kMinimum && b->size % 8 == 0 && b->size <= static_cast<size_t>((own ? __heap_end : g_heap.top) - at);
}

// A block or free-list link that is none of the heap's: something wrote
// over the heap (a wild pointer, a stack that ran into it). Its free list
// can no longer be trusted: the run's end takes its blocks from DOS
// afresh, and what it gives back is kept.
[[noreturn]] void Broken() {
  g_heap.broken = true;
  g_heap.free_list = nullptr;
  RaiseRuntimeErrorAt(kInvalidPointer, nullptr);
}

void* TakeFit(size_t size);

}  // namespace

void* HeapAllocate(size_t bytes) {
  CheckStack();
  Prepare();
  if (bytes > 0x80000) return nullptr;  // more than conventional memory holds
  size_t size = BlockSizeFor(bytes);
  if (void* p = TakeFit(size)) return p;
  return Grow(size) ? TakeFit(size) : nullptr;
}

namespace {

void* TakeFit(size_t size) {
  for (Block** link = &g_heap.free_list; *link; link = &(*link)->next_free) {
    Block* b = *link;
    if (!IsHeapBlock(b)) Broken();
    if (b->size < size) continue;
    if (b->size - size >= kMinimum) {
      auto* rest = reinterpret_cast<Block*>(reinterpret_cast<char*>(b) + size);
      rest->size = b->size - size;
      rest->next_free = b->next_free;
      b->size = size;
      *link = rest;
    } else {
      *link = b->next_free;
    }
    return reinterpret_cast<char*>(b) + kHeader;
  }
  return nullptr;
}

}  // namespace

void HeapRelease(void* p) {
  CheckStack();
  if (p == nullptr || g_heap.broken) return;
  Prepare();
  auto* b = reinterpret_cast<Block*>(static_cast<char*>(p) - kHeader);
  if (!IsHeapBlock(b)) Broken();
  Insert(b);
}

namespace {

// Into the free list at its place by address, joined with the free
// neighbours it touches.
void Insert(Block* b) {
  Block* before = nullptr;
  Block* after = g_heap.free_list;
  while (after && after < b) {
    if (!IsHeapBlock(after)) Broken();
    before = after;
    after = after->next_free;
  }
  if (after && !IsHeapBlock(after)) Broken();
  // A block given back twice, or one that overlaps a free one.
  if ((before && End(before) > reinterpret_cast<char*>(b)) || (after && End(b) > reinterpret_cast<char*>(after)))
    Broken();
  b->next_free = after;
  if (after && End(b) == reinterpret_cast<char*>(after)) {
    b->size += after->size;
    b->next_free = after->next_free;
  }
  if (before && End(before) == reinterpret_cast<char*>(b)) {
    before->size += b->size;
    before->next_free = b->next_free;
  } else if (before) {
    before->next_free = b;
  } else {
    g_heap.free_list = b;
  }
}

}  // namespace

namespace {

size_t LargestOwnFree() {
  size_t largest = 0;
  for (Block* b = g_heap.free_list; b; b = b->next_free) {
    if (!IsHeapBlock(b)) Broken();
    if (b->size > largest) largest = b->size;
  }
  return largest;
}

}  // namespace

bool HeapCanAllocate(size_t bytes) {
  Prepare();
  // The heap's own memory answers without a trip to DOS when it suffices.
  size_t own = LargestOwnFree();
  if (own > kHeader && own - kHeader >= bytes) return true;
  return HeapLargestFree() >= bytes;
}

size_t HeapLargestFree() {
  Prepare();
  size_t largest = LargestOwnFree();
  size_t from_dos = DosFreeBytes();
  if (from_dos > largest) largest = from_dos;
  return largest > kHeader ? largest - kHeader : 0;
}

}  // namespace fc::dosx

namespace {

// A heap that gives out ends the run as run-time error 203, as the host
// program's does, at the place that asked for the block: `caller`, the
// return address of operator new.
void* NewOrEnd(size_t bytes, const void* caller) {
  if (void* p = fc::dosx::HeapAllocate(bytes)) return p;
  fc::RaiseRuntimeErrorAt(fc::dos::kHeapOverflow, caller);
}

}  // namespace

__attribute__((noinline)) void* operator new(size_t bytes) { return NewOrEnd(bytes, __builtin_return_address(0)); }
__attribute__((noinline)) void* operator new[](size_t bytes) {
  return NewOrEnd(bytes, __builtin_return_address(0));
}
void operator delete(void* p) noexcept { fc::dosx::HeapRelease(p); }
void operator delete[](void* p) noexcept { fc::dosx::HeapRelease(p); }
void operator delete(void* p, size_t) noexcept { fc::dosx::HeapRelease(p); }
void operator delete[](void* p, size_t) noexcept { fc::dosx::HeapRelease(p); }

extern "C" {
void* malloc(size_t bytes) { return fc::dosx::HeapAllocate(bytes); }
void free(void* p) { fc::dosx::HeapRelease(p); }
}
