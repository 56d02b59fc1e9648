#include "platform/dos/heap.h"

#include <cstdint>
#include <new>

#include "platform/dos_terms.h"
#include "platform/dos/real_mode.h"
#include "platform/run_end.h"

extern "C" char __heap_start[], __heap_end[];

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
  bool ready = false;
};

Heap g_heap;  // the program's one heap

void Prepare() {
  if (g_heap.ready) return;
  g_heap.ready = true;
  auto* first = reinterpret_cast<Block*>(__heap_start);
  first->size = static_cast<size_t>(__heap_end - __heap_start) & ~size_t{7};
  first->next_free = nullptr;
  g_heap.free_list = first;
}

size_t BlockSizeFor(size_t bytes) {
  size_t size = (bytes + kHeader + 7) & ~size_t{7};
  return size < kMinimum ? kMinimum : size;
}

char* End(Block* b) { return reinterpret_cast<char*>(b) + b->size; }

// A block of at least this much is asked from DOS when the heap is full.
constexpr size_t kGrowth = 32 * 1024;

// The paragraphs DOS could give now (AH=48h with BX=FFFFh fails and says).
size_t DosFreeBytes() {
  Registers r;
  r.eax = 0x4800;
  r.ebx = 0xFFFF;
  Dos(r);
  return size_t{r.bx()} * 16;
}

// More heap from DOS: a block of its own, which DOS gives back when the
// process ends. Only a block above the image can be reached, as every
// address of the program is an offset from the image's start.
bool Grow(size_t size) {
  size_t want = size + 16 > kGrowth ? size + 16 : kGrowth;
  size_t free_bytes = DosFreeBytes();
  if (free_bytes < size + 16) return false;
  if (want > free_bytes) want = free_bytes;
  Registers r;
  r.eax = 0x4800;
  r.ebx = static_cast<uint32_t>((want + 15) / 16);
  Dos(r);
  if (r.carry()) return false;
  uint32_t linear = uint32_t{r.ax()} * 16;
  if (linear < ImageBase()) return false;
  auto* block = reinterpret_cast<Block*>(linear - ImageBase());
  block->size = (r.bx() * size_t{16}) & ~size_t{7};
  HeapRelease(reinterpret_cast<char*>(block) + kHeader);
  return true;
}

void* TakeFit(size_t size);

}  // namespace

void* HeapAllocate(size_t bytes) {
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
  if (p == nullptr) return;
  auto* b = reinterpret_cast<Block*>(static_cast<char*>(p) - kHeader);
  Block* before = nullptr;
  Block* after = g_heap.free_list;
  while (after && after < b) {
    before = after;
    after = after->next_free;
  }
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

namespace {

size_t LargestOwnFree() {
  size_t largest = 0;
  for (Block* b = g_heap.free_list; b; b = b->next_free)
    if (b->size > largest) largest = b->size;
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
// program's does; no place is named.
void* NewOrEnd(size_t bytes) {
  if (void* p = fc::dosx::HeapAllocate(bytes)) return p;
  fc::RaiseRuntimeErrorAt(fc::dos::kHeapOverflow, nullptr);
}

}  // namespace

void* operator new(size_t bytes) { return NewOrEnd(bytes); }
void* operator new[](size_t bytes) { return NewOrEnd(bytes); }
void operator delete(void* p) noexcept { fc::dosx::HeapRelease(p); }
void operator delete[](void* p) noexcept { fc::dosx::HeapRelease(p); }
void operator delete(void* p, size_t) noexcept { fc::dosx::HeapRelease(p); }
void operator delete[](void* p, size_t) noexcept { fc::dosx::HeapRelease(p); }

extern "C" {
void* malloc(size_t bytes) { return fc::dosx::HeapAllocate(bytes); }
void free(void* p) { fc::dosx::HeapRelease(p); }
}
