#include "message_files.h"

#include "support/byte_codec.h"

namespace fc::samples {
namespace {

std::string UpToNul(const std::string& field) { return field.substr(0, field.find('\0')); }

void ReadHeader(std::string_view b, StoredMessageView& m) {
  m.from_field = GetChars(b, 0, 36);
  m.to_field = GetChars(b, 36, 36);
  m.subject_field = GetChars(b, 72, 72);
  m.date_field = GetChars(b, 144, 20);
  m.from_user_name = UpToNul(m.from_field);
  m.to_user_name = UpToNul(m.to_field);
  m.subject = UpToNul(m.subject_field);
  m.date_time = UpToNul(m.date_field);
  m.times_read = GetU16(b, 164);
  m.dest_node = GetU16(b, 166);
  m.orig_node = GetU16(b, 168);
  m.cost = GetU16(b, 170);
  m.orig_net = GetU16(b, 172);
  m.dest_net = GetU16(b, 174);
  m.dest_zone = GetU16(b, 176);
  m.orig_zone = GetU16(b, 178);
  m.dest_point = GetU16(b, 180);
  m.orig_point = GetU16(b, 182);
  m.reply_to = GetU16(b, 184);
  m.attribute = GetU16(b, 186);
  m.next_reply = GetU16(b, 188);
}

}  // namespace

StoredMessageView ReadStoredMessage(std::string_view bytes) {
  StoredMessageView m;
  if (bytes.size() < 190) return m;
  m.valid = true;
  ReadHeader(bytes, m);
  std::string_view text = bytes.substr(190);
  size_t nul = text.find('\0');
  m.ends_with_cr_nul = nul != std::string_view::npos && nul + 1 == text.size() && nul > 0 && text[nul - 1] == '\r';
  text = text.substr(0, nul);
  // The CR in front of the NUL ends the text; it is no line of its own.
  if (m.ends_with_cr_nul) text.remove_suffix(1);
  size_t start = 0;
  while (start < text.size()) {
    size_t cr = text.find('\r', start);
    size_t end = cr == std::string_view::npos ? text.size() : cr;
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line[0] == '\x01') {
      m.control_lines.push_back(line.substr(1));
    } else {
      m.text_lines.push_back(line);
    }
    start = end + 1;
  }
  return m;
}

}  // namespace fc::samples
