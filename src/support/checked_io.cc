#include "support/checked_io.h"

#include "platform/run_end.h"

namespace fc {

// A sharing refusal that is not waited out shows as 5, the number DOS
// programs have always reported for it.
void CheckIo(DosError error) {
  if (error == dos::kSharingViolation) error = dos::kAccessDenied;
  if (error != dos::kOk) RaiseRuntimeError(error);
}

void CheckedSeek(FileSystem& fs, FileHandle handle, int64_t pos) { CheckIo(fs.Seek(handle, pos)); }

std::string ReadExact(FileSystem& fs, FileHandle handle, size_t n) {
  std::string bytes(n, '\0');
  size_t got = 0;
  CheckIo(fs.Read(handle, bytes.data(), n, &got));
  if (got < n) RaiseRuntimeError(dos::kReadPastEnd);
  return bytes;
}

namespace {

// A refusal keeps its own code; only a write that stores less is a full disk.
DosError WriteError(DosError e, size_t put, size_t asked) {
  if (e != dos::kOk && e != dos::kDiskWrite) return e;
  if (put < asked || e == dos::kDiskWrite) return dos::kDiskWrite;
  return dos::kOk;
}

}  // namespace

void WriteAll(FileSystem& fs, FileHandle handle, std::string_view bytes) {
  size_t put = 0;
  DosError e = fs.Write(handle, bytes.data(), bytes.size(), &put);
  CheckIo(WriteError(e, put, bytes.size()));
}

void AppendAllOrNothing(FileSystem& fs, FileHandle handle, int64_t at, std::string_view bytes) {
  CheckedSeek(fs, handle, at);
  size_t put = 0;
  DosError written = fs.Write(handle, bytes.data(), bytes.size(), &put);
  DosError e = WriteError(written, put, bytes.size());
  if (e != dos::kOk && fs.Seek(handle, at) == dos::kOk) fs.Truncate(handle);
  CheckIo(e);
}

int64_t CheckedSize(FileSystem& fs, FileHandle handle) {
  int64_t size = 0;
  CheckIo(fs.Size(handle, &size));
  return size;
}

void CheckedClose(FileSystem& fs, FileHandle handle) { CheckIo(fs.Close(handle)); }

}  // namespace fc
