// File existence and heap helpers.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dos_terms.h"
#include "platform/file_system.h"
#include "platform/system.h"

namespace fc {

// True when a directory search for the whole path with attribute mask 0x3F
// finds an entry: files of every kind and directories. The whole path, as
// the open that follows the test takes it: a test of a shorter name could
// pass or fail for another file.
// *search_error, when given, receives the search's result (0, 3 or 18).
bool FileExists(FileSystem& fs, const Text& path, DosError* search_error = nullptr);

// A zero-filled heap block of `size` bytes; run-time error 203 when the
// system's heap cannot supply it. Size 0 gives an empty block.
void AllocZeroed(System& sys, std::vector<uint8_t>& block, uint16_t size);

}  // namespace fc
