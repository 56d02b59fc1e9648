// The names of one directory, found again by name in any ASCII case: a
// hash table over one block of characters, so a folder of 100,000 names
// costs a few megabytes and one pass to fill, and a name the run makes or
// removes is added or taken out in place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fc {

class NameTable {
 public:
  void Reserve(size_t names);
  // Adds `name`, which is not in the table yet.
  void Add(std::string_view name);
  // Takes out `name`, spelled exactly; no name so spelled: nothing.
  void Remove(std::string_view name);
  // Every name that equals `name` ignoring ASCII case, in byte order.
  std::vector<std::string> EqualNames(std::string_view name) const;

 private:
  static constexpr uint32_t kGone = UINT32_MAX;
  std::string_view NameAt(uint32_t index) const;
  void Rehash(size_t slots);
  void Place(uint32_t index, std::string_view name);

  std::string chars_;             // the names, each ended by a NUL
  std::vector<uint32_t> starts_;  // where each name begins in chars_; kGone once taken out
  std::vector<uint32_t> slots_;   // 1 + an index into starts_, 0 for a free slot; open addressing
  size_t used_ = 0;               // slots taken, by names and by names taken out
};

}  // namespace fc
