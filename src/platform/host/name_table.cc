#include "platform/host/name_table.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/host/name_hash.h"

namespace fc {

std::string_view NameTable::NameAt(uint32_t index) const {
  const char* at = chars_.data() + starts_[index];
  return std::string_view(at);
}

void NameTable::Reserve(size_t names) {
  starts_.reserve(names);
  chars_.reserve(names * 12);
  if (names * 2 > slots_.size()) Rehash(names * 2);
}

void NameTable::Place(uint32_t index, std::string_view name) {
  const size_t mask = slots_.size() - 1;
  for (size_t at = HashIgnoringCase(name) & mask;; at = (at + 1) & mask) {
    if (slots_[at] == 0) {
      slots_[at] = index + 1;
      return;
    }
  }
}

// Names taken out leave their slots behind; a rehash drops them.
void NameTable::Rehash(size_t slots) {
  size_t size = 16;
  while (size < slots) size *= 2;
  slots_.assign(size, 0);
  used_ = 0;
  for (uint32_t i = 0; i < starts_.size(); ++i) {
    if (starts_[i] == kGone) continue;
    Place(i, NameAt(i));
    ++used_;
  }
}

void NameTable::Add(std::string_view name) {
  if ((used_ + 1) * 2 > slots_.size()) Rehash((used_ + 1) * 4);
  const auto index = static_cast<uint32_t>(starts_.size());
  starts_.push_back(static_cast<uint32_t>(chars_.size()));
  chars_.append(name);
  chars_.push_back('\0');
  Place(index, name);
  ++used_;
}

void NameTable::Remove(std::string_view name) {
  if (slots_.empty()) return;
  const size_t mask = slots_.size() - 1;
  for (size_t at = HashIgnoringCase(name) & mask; slots_[at] != 0; at = (at + 1) & mask) {
    const uint32_t index = slots_[at] - 1;
    if (starts_[index] != kGone && NameAt(index) == name) {
      starts_[index] = kGone;  // the slot stays taken, so that probing goes on past it
      return;
    }
  }
}

std::vector<std::string> NameTable::EqualNames(std::string_view name) const {
  std::vector<std::string> names;
  if (slots_.empty()) return names;
  const size_t mask = slots_.size() - 1;
  for (size_t at = HashIgnoringCase(name) & mask; slots_[at] != 0; at = (at + 1) & mask) {
    const uint32_t index = slots_[at] - 1;
    if (starts_[index] != kGone && EqualsIgnoringAsciiCase(NameAt(index), name)) names.emplace_back(NameAt(index));
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace fc
