// What a complete stored message looks like from outside: the whole
// 190-byte header with its NUL-ended name, subject and date fields, and
// the closing bytes 13 and 0. A message that FaxCrier wrote for a fax also
// carries the control lines and all twelve report lines.
#pragma once

#include <string>
#include <string_view>

namespace fc::stress {

inline constexpr size_t kMessageHeaderSize = 190;

// Empty when the bytes form a complete message, else what is wrong.
inline std::string MessageProblem(std::string_view m) {
  if (m.size() < kMessageHeaderSize + 2) return "shorter than a header and its end bytes";
  struct Field {
    size_t at, width;
    const char* name;
  };
  for (Field f : {Field{0, 36, "fromUserName"}, Field{36, 36, "toUserName"}, Field{72, 72, "subject"},
                  Field{144, 20, "dateTime"}}) {
    if (m.substr(f.at, f.width).find('\0') == std::string_view::npos)
      return std::string(f.name) + " has no closing NUL";
  }
  if (m.substr(m.size() - 2) != std::string_view("\r\0", 2)) return "does not end with 13 0";
  return "";
}

// Empty when the bytes are a complete fax notice written by FaxCrier.
inline std::string FaxMessageProblem(std::string_view m) {
  if (std::string p = MessageProblem(m); !p.empty()) return p;
  if (m.substr(0, 9) != std::string_view("FaxCrier\0", 9)) return "not from FaxCrier";
  std::string_view body = m.substr(kMessageHeaderSize);
  for (const char* kludge : {"\x01INTL ", "\x01MSGID: ", "\x01PID: FaxCrier 0.55P\xE1\r", "\x01" "FLAGS FAX\r"})
    if (body.find(kludge) == std::string_view::npos) return std::string("no control line ") + (kludge + 1);
  static constexpr char kEnd[] = "\r--- Fax Cover Message\r\r";  // and the closing 0
  std::string_view end(kEnd, sizeof kEnd);
  if (m.size() < end.size() || m.substr(m.size() - end.size()) != end) return "the report text is cut short";
  if (body.find("Remote ID: ") == std::string_view::npos || body.find("Status: ") == std::string_view::npos)
    return "report lines missing";
  return "";
}

}  // namespace fc::stress
