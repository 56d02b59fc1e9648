#include "platform/host/name_hashes.h"

#include <algorithm>

#include "platform/ascii.h"

namespace fc {
namespace {

// FNV-1a over the name in upper case.
uint32_t HashIgnoringCase(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char c : name) {
    h ^= static_cast<unsigned char>(AsciiUpper(c));
    h *= 16777619u;
  }
  return h;
}

}  // namespace

void NameHashes::Add(std::string_view name) {
  const uint32_t h = HashIgnoringCase(name);
  if (!sealed_) {
    hashes_.push_back(h);
    return;
  }
  hashes_.insert(std::upper_bound(hashes_.begin(), hashes_.end(), h), h);
}

void NameHashes::Remove(std::string_view name) {
  Seal();
  auto at = std::lower_bound(hashes_.begin(), hashes_.end(), HashIgnoringCase(name));
  if (at != hashes_.end() && *at == HashIgnoringCase(name)) hashes_.erase(at);
}

void NameHashes::Seal() {
  if (sealed_) return;
  std::sort(hashes_.begin(), hashes_.end());
  sealed_ = true;
}

bool NameHashes::MayHold(std::string_view name) const {
  const uint32_t h = HashIgnoringCase(name);
  if (sealed_) return std::binary_search(hashes_.begin(), hashes_.end(), h);
  return std::find(hashes_.begin(), hashes_.end(), h) != hashes_.end();
}

}  // namespace fc
