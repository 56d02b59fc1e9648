// A line too wide for a text screen, broken where a word ends.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fc {

// The widest line a diagnostic takes on an 80-column screen: one column
// stays free, so the cursor never wraps onto the next row by itself.
inline constexpr size_t kScreenLineWidth = 79;

// `text` in lines of at most `width` characters, each after the first
// begun with two blanks, joined by `line_end`: broken at the last blank
// that lets a line fit (that blank goes), a word wider than a line where
// the line is full. Text that fits is returned as it is.
std::string WrapAtWords(std::string_view text, size_t width, std::string_view line_end);

}  // namespace fc
