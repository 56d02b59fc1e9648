#include "driver/file_helpers.h"

#include "driver/run_state.h"
#include "platform/run_end.h"

namespace fc {

bool MeansNotThere(DosError search_result) {
  return search_result == dos::kFileNotFound || search_result == dos::kPathNotFound ||
         search_result == dos::kNoMoreFiles;
}

void EndIfSearchFailed(const FileStatus& search_result) {
  if (search_result == dos::kOk || MeansNotThere(search_result)) return;
  RaiseFileFailure(search_result.code(), search_result);
}

bool FileExists(FileSystem& fs, const Text& path, DosError* search_error) {
  DirEntry entry;
  DosError e = fs.Search(path, dos::kAttrAny)->Next(&entry);
  if (search_error) *search_error = e;
  return e == dos::kOk;
}

bool FileExists(RunState& state, const Text& path, DosError* search_error) {
  DirEntry entry;
  FileStatus e = state.os.fs.Search(path, dos::kAttrAny)->Next(&entry);
  EndIfSearchFailed(e);
  if (search_error) *search_error = e;
  return e == dos::kOk;
}

void AllocZeroed(System& sys, std::vector<uint8_t>& block, uint16_t size) {
  if (size == 0) {
    block.clear();
    return;
  }
  if (!sys.HeapCanSupply(size)) RaiseRuntimeError(dos::kHeapOverflow);
  block.assign(size, 0);
}

}  // namespace fc
