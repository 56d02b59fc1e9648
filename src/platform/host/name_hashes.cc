#include "platform/host/name_hashes.h"

#include <algorithm>

#include "platform/host/name_hash.h"

namespace fc {
namespace {

// The hash folded to the 32 bits kept a name.
uint32_t HashIgnoringCase32(std::string_view name) {
  const uint64_t h = HashIgnoringCase(name);
  return static_cast<uint32_t>(h ^ (h >> 32));
}

}  // namespace

void NameHashes::Add(std::string_view name) {
  const uint32_t h = HashIgnoringCase32(name);
  if (!sealed_) {
    hashes_.push_back(h);
    return;
  }
  hashes_.insert(std::upper_bound(hashes_.begin(), hashes_.end(), h), h);
}

void NameHashes::Remove(std::string_view name) {
  Seal();
  auto at = std::lower_bound(hashes_.begin(), hashes_.end(), HashIgnoringCase32(name));
  if (at != hashes_.end() && *at == HashIgnoringCase32(name)) hashes_.erase(at);
}

void NameHashes::Seal() {
  if (sealed_) return;
  std::sort(hashes_.begin(), hashes_.end());
  sealed_ = true;
}

bool NameHashes::MayHold(std::string_view name) const {
  const uint32_t h = HashIgnoringCase32(name);
  if (sealed_) return std::binary_search(hashes_.begin(), hashes_.end(), h);
  return std::find(hashes_.begin(), hashes_.end(), h) != hashes_.end();
}

}  // namespace fc
