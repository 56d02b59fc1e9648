// The DOS program's heap: a block of the program's own memory, behind its
// zeroed data (the linker script sizes it), and blocks asked from DOS when
// that is full (in extended memory: taken from the rest of the image's
// block behind the stack); handed out first-fit, neighbouring free blocks joined. A
// block given back or a free-list link that is none of the heap's (the
// heap written over) ends the run with run-time error 204; every call
// checks the stack first (stack_guard.h).
#pragma once

#include <cstddef>

namespace fc::dosx {

// nullptr when no free block is large enough.
void* HeapAllocate(size_t bytes);
void HeapRelease(void* block);

// The largest block that HeapAllocate() could give now, DOS's free
// memory included.
size_t HeapLargestFree();

// Whether HeapAllocate() could give a block of `bytes` now; asks DOS only
// when the heap's own free memory is too small.
bool HeapCanAllocate(size_t bytes);

}  // namespace fc::dosx
