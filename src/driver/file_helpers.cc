#include "driver/file_helpers.h"

#include "platform/run_end.h"

namespace fc {

bool FileExists(FileSystem& fs, const Text& path, DosError* search_error) {
  DirEntry entry;
  DosError e = fs.Search(path, dos::kAttrAny)->Next(&entry);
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
