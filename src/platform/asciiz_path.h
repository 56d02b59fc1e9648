// A DOS path is an ASCIIZ text: it ends at its first NUL byte. Every
// service of both file systems reads a path through this, so a path field
// that holds a NUL names the same file everywhere, as it does on DOS.
#pragma once

#include <string_view>

namespace fc {

inline std::string_view AsciizPath(std::string_view path) { return path.substr(0, path.find('\0')); }

}  // namespace fc
