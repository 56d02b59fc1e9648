// The memory through which DOS reads and writes the program's bytes.
// DOS reaches only the first megabyte, as segment:offset; the program's
// image, heap and stack lie there only when no extended memory could be
// had (layout.h, start.S). Then DOS is handed the program's own bytes, as
// they are; else they are copied into the DOS area, a block of
// conventional memory behind the real-mode part, before the call, and
// what DOS wrote there is copied out after it. The DOS area also holds
// the two things DOS keeps using after the call: the disk transfer area
// of the directory searches and the process's handle table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos/layout.h"
#include "platform/dos/real_mode.h"

namespace fc::dosx {

// The most bytes one DOS call moves through the transfer buffer; a larger
// read or write is split into calls of this size.
constexpr size_t kTransferBytes = DOS_TRANSFER_BYTES;

// The transfer buffer's slots for the paths of one call (a rename names
// two), each an ASCIIZ path of at most 128 bytes.
constexpr size_t kPathSlotBytes = 128;

// Where DOS finds `n` bytes (at most kTransferBytes - at) that it is to
// read: the bytes themselves, or their copy at offset `at` of the buffer.
Far ForDosToRead(const void* data, size_t n, size_t at = 0);

// Where DOS is to write up to `n` bytes meant for `data`; once it has,
// TakeFromDos copies the `n` bytes it wrote into `data` (nothing to copy
// when DOS wrote them there itself).
Far ForDosToWrite(void* data, size_t n, size_t at = 0);
void TakeFromDos(void* data, size_t n, size_t at = 0);

// The linear addresses of the disk transfer area (DTA_BYTES) and of the
// handle table (HANDLE_TABLE_BYTES), both in conventional memory.
uint32_t DtaLinear();
uint32_t HandleTableLinear();

}  // namespace fc::dosx
