// File existence and heap helpers.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dos_terms.h"
#include "platform/file_system.h"
#include "platform/system.h"

namespace fc {

struct RunState;

// True when a directory search for the whole path with attribute mask 0x3F
// finds an entry: files of every kind and directories. The whole path, as
// the open that follows the test takes it: a test of a shorter name could
// pass or fail for another file.
// *search_error, when given, receives the search's result.
bool FileExists(FileSystem& fs, const Text& path, DosError* search_error = nullptr);

// FileExists for the run, whose search_error is 0, 2, 3 or 18: a search
// that fails in itself (an I/O error, memory or handles run out)
// says nothing about the name: it ends the run as the run-time error of
// its code (EndIfSearchFailed).
bool FileExists(RunState& state, const Text& path, DosError* search_error = nullptr);

// True for the results of a search that mean the name is not there: no
// such file (2), no such directory (3), no (more) matching entry (18).
bool MeansNotThere(DosError search_result);

// Ends the run as a run-time error when a search failed in itself rather
// than finding nothing (see MeansNotThere), told as "looking for" its
// pattern.
void EndIfSearchFailed(const FileStatus& search_result);

// A zero-filled heap block of `size` bytes; run-time error 203 when the
// system's heap cannot supply it. Size 0 gives an empty block.
void AllocZeroed(System& sys, std::vector<uint8_t>& block, uint16_t size);

}  // namespace fc
