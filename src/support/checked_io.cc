#include "support/checked_io.h"

#include "platform/run_end.h"

namespace fc {
namespace {

// A sharing refusal that is not waited out shows as 5, the number DOS
// programs have always reported for it. The status lives in the caller's
// frame while the run finishes, which happens before anything returns.
void CheckAt(const FileStatus& status, const void* caller) {
  if (status.ok()) return;
  RaiseFileFailureAt(status.code() == dos::kSharingViolation ? dos::kAccessDenied : status.code(), status, caller);
}

}  // namespace

// A full disk the platform says itself (101) or shows in the count.
FileStatus WriteInFull(FileSystem& fs, FileHandle handle, std::string_view bytes) {
  size_t put = 0;
  FileStatus e = fs.Write(handle, bytes.data(), bytes.size(), &put);
  if (e == dos::kOk && put < bytes.size()) return fs.FailureOf(handle, FileOp::kWrite, dos::kDiskWrite);
  return e;
}

// Each helper is kept out of line and names its own caller, so that the
// run-time error line shows the place that met the error, not the helper.
#define FC_CALLER __builtin_return_address(0)

[[gnu::noinline]] void CheckIo(const FileStatus& status) { CheckAt(status, FC_CALLER); }

[[gnu::noinline]] void CheckedSeek(FileSystem& fs, FileHandle handle, int64_t pos) {
  CheckAt(fs.Seek(handle, pos), FC_CALLER);
}

[[gnu::noinline]] std::string ReadExact(FileSystem& fs, FileHandle handle, size_t n) {
  std::string bytes(n, '\0');
  size_t got = 0;
  CheckAt(fs.Read(handle, bytes.data(), n, &got), FC_CALLER);
  if (got < n) CheckAt(fs.FailureOf(handle, FileOp::kRead, dos::kReadPastEnd), FC_CALLER);
  return bytes;
}

[[gnu::noinline]] void WriteAll(FileSystem& fs, FileHandle handle, std::string_view bytes) {
  CheckAt(WriteInFull(fs, handle, bytes), FC_CALLER);
}

[[gnu::noinline]] void AppendAllOrNothing(FileSystem& fs, FileHandle handle, int64_t at, std::string_view bytes) {
  CheckAt(fs.Seek(handle, at), FC_CALLER);
  FileStatus e = WriteInFull(fs, handle, bytes);
  if (e == dos::kOk) return;
  // A take-back that fails leaves part of the bytes in the file: that is
  // the error the caller must hear, not the write's.
  CheckAt(fs.Seek(handle, at), FC_CALLER);
  CheckAt(fs.Truncate(handle), FC_CALLER);
  CheckAt(e, FC_CALLER);
}

[[gnu::noinline]] int64_t CheckedSize(FileSystem& fs, FileHandle handle) {
  int64_t size = 0;
  CheckAt(fs.Size(handle, &size), FC_CALLER);
  return size;
}

[[gnu::noinline]] void CheckedClose(FileSystem& fs, FileHandle handle) { CheckAt(fs.Close(handle), FC_CALLER); }

#undef FC_CALLER

}  // namespace fc
