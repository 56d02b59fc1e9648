#include "driver/numbers.h"

#include <string>

namespace fc {

Text NumberText(int32_t value) { return std::to_string(value); }

Text LongNumberText(int64_t value) { return std::to_string(value); }

Text PaddedNumber(int32_t value, int width) {
  Text digits = NumberText(value);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), ' ');
  return digits;
}

Text ZeroPadNumber(int32_t value, int width) {
  Text padded = PaddedNumber(value, width);
  for (char& c : padded)
    if (c == ' ') c = '0';
  return padded;
}

Text TwoDigits(uint16_t value) { return ZeroPadNumber(value, 2).substr(0, 2); }

Text ZeroFilledNumber(int32_t value, int width) {
  Text all = "0000000000" + NumberText(value);
  if (width >= static_cast<int>(all.size())) return all;
  return all.substr(all.size() - static_cast<size_t>(width < 0 ? 0 : width));
}

Text HexDigit(uint8_t value) { return Text(1, "0123456789ABCDEF"[value & 15]); }

Text HexByte(uint8_t value) { return HexDigit(static_cast<uint8_t>(value >> 4)) + HexDigit(value); }

Text HexWord(uint16_t value) {
  return HexByte(static_cast<uint8_t>(value >> 8)) + HexByte(static_cast<uint8_t>(value & 0xFF));
}

std::optional<int32_t> ParseInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = false;
  if (i < text.size() && text[i] == '$') {
    hex = true;
    ++i;
  }
  if (i >= text.size()) return std::nullopt;
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    // Hexadecimal fills all 32 bits; decimal stops at the signed range.
    if (hex ? value > 0xFFFFFFFFull : value > (negative ? 2147483648ull : 2147483647ull)) return std::nullopt;
  }
  uint32_t bits = static_cast<uint32_t>(value);
  if (negative) bits = ~bits + 1u;
  return static_cast<int32_t>(bits);
}

}  // namespace fc
