// File operations whose failure ends the run as a run-time error carrying
// the DOS error code (or 100 for a short read, 101 for a short write). The
// error line names the code that called the helper; the failure goes with
// the end, so that the run's end tells which file and why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace fc {

// Ends the run as run-time error of the status's code unless it is 0; a
// sharing refusal (32) ends it as 5. A bare code would lose the failure's
// account on the way: a caller hands on the status it got.
void CheckIo(const FileStatus& status);
void CheckIo(DosError error) = delete;

// Writes all bytes and gives the write's status, a write that stored less
// as a full disk (101); a refusal keeps its own code.
FileStatus WriteInFull(FileSystem& fs, FileHandle handle, std::string_view bytes);

void CheckedSeek(FileSystem& fs, FileHandle handle, int64_t pos);
// Reads exactly n bytes; fewer is run-time error 100.
std::string ReadExact(FileSystem& fs, FileHandle handle, size_t n);
// Writes all bytes; fewer stored is run-time error 101.
void WriteAll(FileSystem& fs, FileHandle handle, std::string_view bytes);
// Writes all bytes at `at` as a new end of the file. When the write fails,
// the file is first cut back to `at`, so that no part of the bytes stays,
// then the run ends as WriteAll ends it; when that cut fails too (its seek
// or its truncation), the run ends as a run-time error of the cut's code,
// for the file may keep a part of the bytes.
void AppendAllOrNothing(FileSystem& fs, FileHandle handle, int64_t at, std::string_view bytes);
int64_t CheckedSize(FileSystem& fs, FileHandle handle);
void CheckedClose(FileSystem& fs, FileHandle handle);

}  // namespace fc
