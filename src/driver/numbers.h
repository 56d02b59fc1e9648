// Number texts: plain decimal, padded forms and upper-case hexadecimal,
// and the platform's text-to-integer conversion.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/dos_terms.h"

namespace fc {

// Shortest decimal text, "-" only for negative values.
Text NumberText(int32_t value);
// The same for a file's size or any count beyond 32 bits.
Text LongNumberText(int64_t value);
// Blanks in front up to the width; a longer text is not cut.
Text PaddedNumber(int32_t value, int width);
// Blanks in front up to the width, then every blank becomes "0" (-5 at
// width 3 gives 0-5).
Text ZeroPadNumber(int32_t value, int width);
// ZeroPadNumber at width 2, cut to two characters: 7 -> 07, 123 -> 12.
Text TwoDigits(uint16_t value);
// The last `width` characters of ten "0" and the decimal text.
Text ZeroFilledNumber(int32_t value, int width);
Text HexDigit(uint8_t value);
Text HexByte(uint8_t value);
Text HexWord(uint16_t value);

// The platform's integer conversion: leading blanks, one optional sign,
// then decimal digits or "$" and hexadecimal digits, and nothing else.
// nullopt on any error (an empty text, a stray character, overflow).
std::optional<int32_t> ParseInteger(std::string_view text);

}  // namespace fc
