#include "platform/word_wrap.h"

namespace fc {

std::string WrapAtWords(std::string_view text, size_t width, std::string_view line_end) {
  constexpr std::string_view kIndent = "  ";
  if (width <= kIndent.size()) return std::string(text);
  std::string out;
  bool first = true;
  while (true) {
    const size_t room = first ? width : width - kIndent.size();
    if (!first) {
      out += line_end;
      out += kIndent;
    }
    if (text.size() <= room) {
      out += text;
      return out;
    }
    // The last blank at which the line still fits; none: the word is cut.
    size_t cut = text.rfind(' ', room);
    const bool at_blank = cut != std::string_view::npos && cut > 0;
    if (!at_blank) cut = room;
    out += text.substr(0, cut);
    text.remove_prefix(at_blank ? cut + 1 : cut);
    first = false;
  }
}

}  // namespace fc
