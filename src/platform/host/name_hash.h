// One hash of a name as DOS compares names: FNV-1a over its bytes in upper
// case, for the name table and the hash-only listing of a large folder.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/ascii.h"

namespace fc {

inline uint64_t HashIgnoringCase(std::string_view name) {
  uint64_t h = 14695981039346656037ull;
  for (char c : name) {
    h ^= static_cast<unsigned char>(AsciiUpper(c));
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace fc
