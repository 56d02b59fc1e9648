#include "driver/file_helpers.h"

#include "driver/run_state.h"
#include "platform/run_end.h"

namespace fc {

bool FileExists(RunState& state, const Text& path, DosError* search_error) {
  DirEntry entry;
  DosError e = state.os.fs.Search(path, dos::kAttrAny)->Next(&entry);
  if (search_error) *search_error = e;
  return e == dos::kOk;
}

void AllocZeroed(RunState& state, std::vector<uint8_t>& block, uint16_t size) {
  if (size == 0) {
    block.clear();
    return;
  }
  if (!state.os.sys.HeapCanSupply(size)) RaiseRuntimeError(dos::kHeapOverflow);
  block.assign(size, 0);
}

}  // namespace fc
