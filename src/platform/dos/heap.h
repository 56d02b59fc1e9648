// The DOS program's heap: one block of the program's own memory, behind
// its zeroed data (the linker script sizes it), handed out first-fit with
// neighbouring free blocks joined again.
#pragma once

#include <cstddef>

namespace fc::dosx {

// nullptr when no free block is large enough.
void* HeapAllocate(size_t bytes);
void HeapRelease(void* block);

// The largest block that HeapAllocate() could give now.
size_t HeapLargestFree();

// The most bytes (headers included) that were in use at one time.
size_t HeapPeakUse();

}  // namespace fc::dosx
