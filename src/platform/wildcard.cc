#include "platform/wildcard.h"

#include "platform/ascii.h"

namespace fc {
namespace {

void SplitExtension(std::string_view text, std::string_view* stem, std::string_view* ext) {
  size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) {
    *stem = text;
    *ext = {};
  } else {
    *stem = text.substr(0, dot);
    *ext = text.substr(dot + 1);
  }
}

bool MatchesPart(std::string_view pattern, std::string_view part) {
  size_t i = 0;
  for (; i < pattern.size(); ++i) {
    char p = pattern[i];
    if (p == '*') return true;
    if (p == '?') continue;  // one character, or none at the part's end
    if (i >= part.size() || AsciiUpper(p) != AsciiUpper(part[i])) return false;
  }
  return i >= part.size();
}

}  // namespace

bool MatchesDosPattern(std::string_view pattern, std::string_view name) {
  if (name == "." || name == "..") return false;
  std::string_view pstem, pext, nstem, next;
  SplitExtension(pattern, &pstem, &pext);
  SplitExtension(name, &nstem, &next);
  return MatchesPart(pstem, nstem) && MatchesPart(pext, next);
}

bool HasWildcards(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

}  // namespace fc
