// Which names a large directory holds, in any ASCII case, as one 32-bit
// hash a name, sorted: a name whose hash is not there is in no spelling
// in the directory; only for one whose hash is there is the directory
// read for the spellings. So a folder of 100,000 names costs the run
// 400 KiB, not megabytes, and a name the run makes or removes is added
// or taken out in place, exactly.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace fc {

class NameHashes {
 public:
  void Reserve(size_t names) { hashes_.reserve(names); }
  // Adds `name` (which may be there in another spelling already).
  void Add(std::string_view name);
  // Takes out one name of `name`'s hash.
  void Remove(std::string_view name);
  // The names added one by one are in order from now on.
  void Seal();
  // False: no name equal to `name` ignoring ASCII case is held. True: one
  // may be (or one of the same hash).
  bool MayHold(std::string_view name) const;

 private:
  std::vector<uint32_t> hashes_;  // sorted once sealed, each name's hash once
  bool sealed_ = false;
};

}  // namespace fc
