// Code page 437 shown on a UTF-8 terminal.
#pragma once

#include <string>
#include <string_view>

namespace fc {

// The UTF-8 text of each CP437 byte. Line feed, carriage return, tab,
// backspace and bell keep their control meaning; NUL shows as a blank; the
// other control bytes (Esc among them) show as their CP437 glyphs, so no
// byte from a file can start a terminal escape sequence.
std::string_view Cp437Glyph(unsigned char byte);

std::string Cp437ToUtf8(std::string_view cp437);

}  // namespace fc
