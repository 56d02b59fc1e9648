#include "message_files.h"

#include "netmail/message_header.h"
#include "support/byte_codec.h"

namespace fc::samples {
namespace {

std::string UpToNul(const std::string& field) { return field.substr(0, field.find('\0')); }

void ReadHeader(std::string_view b, StoredMessageView& m) {
  using namespace msg;
  m.from_field = GetChars(b, kFromUserName, kUserNameWidth);
  m.to_field = GetChars(b, kToUserName, kUserNameWidth);
  m.subject_field = GetChars(b, kSubject, kSubjectWidth);
  m.date_field = GetChars(b, kDateTime, kDateTimeWidth);
  m.from_user_name = UpToNul(m.from_field);
  m.to_user_name = UpToNul(m.to_field);
  m.subject = UpToNul(m.subject_field);
  m.date_time = UpToNul(m.date_field);
  m.times_read = GetU16(b, kTimesRead);
  m.dest_node = GetU16(b, kDestNode);
  m.orig_node = GetU16(b, kOrigNode);
  m.cost = GetU16(b, kCost);
  m.orig_net = GetU16(b, kOrigNet);
  m.dest_net = GetU16(b, kDestNet);
  m.dest_zone = GetU16(b, kDestZone);
  m.orig_zone = GetU16(b, kOrigZone);
  m.dest_point = GetU16(b, kDestPoint);
  m.orig_point = GetU16(b, kOrigPoint);
  m.reply_to = GetU16(b, kReplyTo);
  m.attribute = GetU16(b, kAttribute);
  m.next_reply = GetU16(b, kNextReply);
}

}  // namespace

StoredMessageView ReadStoredMessage(std::string_view bytes) {
  StoredMessageView m;
  if (bytes.size() < kMessageHeaderSize) return m;
  m.valid = true;
  ReadHeader(bytes, m);
  std::string_view text = bytes.substr(kMessageHeaderSize);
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
