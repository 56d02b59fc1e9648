// dos_text: a text file as DOS reads it. Reads UTF-8 text (the manual as
// mandoc renders it, with its overstrike for bold and underline) on
// standard input and writes it in code page 437 with CR LF line ends on
// standard output: overstrike taken out, tabs expanded to the next multiple
// of 8, the typographic quotes, dashes and bullets of a rendered manual
// given their plain forms, every other character written as its CP437 byte.
// A character that code page 437 lacks, a control character or a line wider
// than 79 columns is named on standard error with its line number, and the
// exit code is 1: the archive gets no text that DOS would show wrongly.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/cp437.h"

namespace {

constexpr size_t kWidth = 79;

// Decodes the UTF-8 text into code points; a malformed byte is kept as a
// code point above the Unicode range, which no table below maps.
std::vector<char32_t> Decode(const std::string& text) {
  std::vector<char32_t> points;
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    int length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3 : (byte >> 3) == 30 ? 4 : 0;
    char32_t point = length == 1 ? byte : length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
    bool good = length > 0 && i + length <= text.size();
    for (int k = 1; good && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      good = (next >> 6) == 2;
      point = (point << 6) | (next & 0x3F);
    }
    if (!good) {
      points.push_back(0x110000 + byte);
      ++i;
      continue;
    }
    points.push_back(point);
    i += length;
  }
  return points;
}

// Each character of code page 437 above ASCII, by its code point, from the
// table the Linux program shows the DOS console with.
const std::map<char32_t, char>& Cp437Bytes() {
  static const std::map<char32_t, char> bytes = [] {
    std::map<char32_t, char> table;
    for (int byte = 0x80; byte <= 0xFE; ++byte) {
      std::vector<char32_t> glyph = Decode(std::string(fc::Cp437Glyph(static_cast<unsigned char>(byte))));
      if (glyph.size() == 1) table[glyph[0]] = static_cast<char>(byte);
    }
    return table;
  }();
  return bytes;
}

// The plain form of a rendered manual's typography, which CP437 lacks.
std::optional<std::string> PlainForm(char32_t point) {
  switch (point) {
    case 0x2018: case 0x2019: case 0x201A: case 0x2032: return "'";
    case 0x201C: case 0x201D: case 0x201E: case 0x2033: return "\"";
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2212: return "-";
    case 0x2014: case 0x2015: return "--";
    case 0x2022: return "\xF9";  // the bullet: CP437's small centred dot
    case 0x2026: return "...";
    case 0x00A0: return " ";
    default: return std::nullopt;
  }
}

// Overstrike: "X\bX" is bold X, "_\bX" underlined X; both leave X.
std::vector<char32_t> WithoutOverstrike(const std::vector<char32_t>& line) {
  std::vector<char32_t> out;
  for (char32_t point : line) {
    if (point == U'\b') {
      if (!out.empty()) out.pop_back();
      continue;
    }
    out.push_back(point);
  }
  return out;
}

}  // namespace

int main() {
  std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  std::vector<char32_t> points = Decode(input);
  std::vector<std::vector<char32_t>> lines(1);
  for (char32_t point : points) {
    if (point == U'\n') {
      lines.emplace_back();
    } else if (point != U'\r') {
      lines.back().push_back(point);
    }
  }
  if (lines.back().empty()) lines.pop_back();  // the final line end
  std::string out;
  bool failed = false;
  for (size_t number = 0; number < lines.size(); ++number) {
    std::string line;
    for (char32_t point : WithoutOverstrike(lines[number])) {
      if (point == U'\t') {
        line.append(8 - line.size() % 8, ' ');
      } else if (point >= 0x20 && point < 0x7F) {
        line += static_cast<char>(point);
      } else if (auto plain = PlainForm(point)) {
        line += *plain;
      } else if (auto found = Cp437Bytes().find(point); found != Cp437Bytes().end()) {
        line += found->second;
      } else {
        std::fprintf(stderr, "dos_text: line %zu: U+%04X is not in code page 437\n", number + 1,
                     static_cast<unsigned>(point));
        failed = true;
      }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.size() > kWidth) {
      std::fprintf(stderr, "dos_text: line %zu is %zu columns wide, more than %zu: %s\n", number + 1,
                   line.size(), kWidth, line.c_str());
      failed = true;
    }
    out += line + "\r\n";
  }
  if (failed) return 1;
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
