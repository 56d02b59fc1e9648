#include "driver/text.h"

#include "platform/ascii.h"

namespace fc {
namespace {

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

bool IsWordSeparator(char c) {
  unsigned char b = static_cast<unsigned char>(c);
  return (b >= 0x20 && b <= 0x40) || c == '_' || c == '\\';
}

Text TrimRightBlanks(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? Text() : Text(text.substr(0, end + 1));
}

}  // namespace

Text Cut(std::string_view text, size_t max) { return Text(text.substr(0, max)); }

Text UpperText(std::string_view text) { return AsciiUpper(text); }

Text ProperCaseText(std::string_view text) {
  Text out = AsciiLower(text);
  bool word_start = true;
  for (char& c : out) {
    if (word_start && IsLower(c)) {
      c = AsciiUpper(c);
      word_start = false;
    } else if (!word_start && IsWordSeparator(c)) {
      word_start = true;
    }
  }
  return out;
}

Text TrimRightNuls(std::string_view text) {
  size_t end = text.find_last_not_of('\0');
  return end == std::string_view::npos ? Text() : Text(text.substr(0, end + 1));
}

Text TrimLeftBlanks(std::string_view text) {
  size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? Text() : Text(text.substr(start));
}

Text WithTrailingBackslash(std::string_view text) {
  Text out = TrimRightBlanks(text);
  if (!out.empty() && out.back() != '\\') out += '\\';
  return out;
}

void AppendCharIfMissing(Text& text, char c) {
  if (text.empty() || text.back() != c) text += c;
}

}  // namespace fc
