// Little-endian fields of fixed-size records, read and written at explicit
// offsets. Readers expect the caller to have checked the record's size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fc {

inline uint8_t GetU8(std::string_view b, size_t off) { return static_cast<uint8_t>(b[off]); }

inline uint16_t GetU16(std::string_view b, size_t off) {
  return static_cast<uint16_t>(GetU8(b, off) | (GetU8(b, off + 1) << 8));
}

inline uint32_t GetU32(std::string_view b, size_t off) {
  return static_cast<uint32_t>(GetU16(b, off)) | (static_cast<uint32_t>(GetU16(b, off + 2)) << 16);
}

// A character field at its full width.
inline std::string GetChars(std::string_view b, size_t off, size_t width) {
  return std::string(b.substr(off, width));
}

inline void PutU8(std::string& b, size_t off, uint8_t v) { b[off] = static_cast<char>(v); }

inline void PutU16(std::string& b, size_t off, uint16_t v) {
  PutU8(b, off, static_cast<uint8_t>(v & 0xFF));
  PutU8(b, off + 1, static_cast<uint8_t>(v >> 8));
}

inline void PutU32(std::string& b, size_t off, uint32_t v) {
  PutU16(b, off, static_cast<uint16_t>(v & 0xFFFF));
  PutU16(b, off + 2, static_cast<uint16_t>(v >> 16));
}

// Copies the characters of a text to off, at most max_chars of them; the
// bytes behind them are left as they are.
inline void PutChars(std::string& b, size_t off, std::string_view text, size_t max_chars) {
  b.replace(off, std::min(text.size(), max_chars), text.substr(0, max_chars));
}

// A PString field: the length byte, then the characters (at most max_len);
// the bytes behind the characters are left as they are.
inline void PutPString(std::string& b, size_t off, std::string_view text, size_t max_len) {
  std::string_view cut = text.substr(0, max_len);
  PutU8(b, off, static_cast<uint8_t>(cut.size()));
  PutChars(b, off + 1, cut, max_len);
}

}  // namespace fc
