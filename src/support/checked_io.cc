#include "support/checked_io.h"

#include "platform/run_end.h"

namespace fc {

void CheckIo(DosError error) {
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

void WriteAll(FileSystem& fs, FileHandle handle, std::string_view bytes) {
  size_t put = 0;
  DosError e = fs.Write(handle, bytes.data(), bytes.size(), &put);
  // A refusal keeps its own code; only a write that stores less is a full disk.
  if (e != dos::kOk && e != dos::kDiskWrite) RaiseRuntimeError(e);
  if (put < bytes.size() || e == dos::kDiskWrite) RaiseRuntimeError(dos::kDiskWrite);
}

int64_t CheckedSize(FileSystem& fs, FileHandle handle) {
  int64_t size = 0;
  CheckIo(fs.Size(handle, &size));
  return size;
}

void CheckedClose(FileSystem& fs, FileHandle handle) { CheckIo(fs.Close(handle)); }

}  // namespace fc
