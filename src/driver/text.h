// Text helpers over code page 437 byte strings. Only the ASCII letters
// change case; a blank is 0x20 only.
#pragma once

#include <string_view>

#include "platform/dos_terms.h"

namespace fc {

// The first `max` characters of a text (a PString field's maximum length).
Text Cut(std::string_view text, size_t max);

Text UpperText(std::string_view text);
// Lower case, then a capital at every word start; word separators are the
// bytes 0x20-0x40, "_" and "\": D:\ZFAX\INFAX\FAX00012.FAX gives
// D:\Zfax\Infax\Fax00012.Fax.
Text ProperCaseText(std::string_view text);
// Drops trailing NUL bytes only; inner NULs and what follows them stay.
Text TrimRightNuls(std::string_view text);
Text TrimLeftBlanks(std::string_view text);
// Trailing blanks dropped, then a "\" appended to a non-empty text that lacks one.
Text WithTrailingBackslash(std::string_view text);
// Appends c unless the text already ends with it (an empty text gets it).
void AppendCharIfMissing(Text& text, char c);

}  // namespace fc
