// A reader of stored-message (*.MSG) bytes, for the tests and the demo:
// the header's fields, the control lines and the text lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fc::samples {

struct StoredMessageView {
  // Header, 190 bytes; texts up to their first NUL.
  std::string from_user_name, to_user_name, subject, date_time;
  uint16_t times_read = 0, dest_node = 0, orig_node = 0, cost = 0, orig_net = 0, dest_net = 0;
  uint16_t dest_zone = 0, orig_zone = 0, dest_point = 0, orig_point = 0;
  uint16_t reply_to = 0, attribute = 0, next_reply = 0;
  // The raw bytes of the four text fields at their full widths.
  std::string from_field, to_field, subject_field, date_field;
  // The lines that start with ^A, without the ^A and the CR.
  std::vector<std::string> control_lines;
  // The other lines of the text, without their CR, up to the CR and NUL
  // that end it.
  std::vector<std::string> text_lines;
  // The text ended with CR and then NUL, and nothing followed the NUL.
  bool ends_with_cr_nul = false;
  bool valid = false;  // at least a whole header
};

StoredMessageView ReadStoredMessage(std::string_view bytes);

}  // namespace fc::samples
