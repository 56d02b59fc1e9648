#include "netmail/report_lines.h"

namespace fc {

DosError TextLineReader::Peek(char* c, bool* have) {
  *have = false;
  if (pos_ == buffer_.size() && !at_end_) {
    buffer_.assign(512, '\0');
    size_t got = 0;
    DosError e = fs_.Read(handle_, buffer_.data(), buffer_.size(), &got);
    buffer_.resize(got);
    pos_ = 0;
    if (e != dos::kOk) return e;
    if (got == 0) at_end_ = true;
  }
  if (pos_ < buffer_.size()) {
    *c = buffer_[pos_];
    *have = true;
  }
  return dos::kOk;
}

DosError TextLineReader::Next(Text* line, bool* got, size_t max_chars) {
  line->clear();
  *got = false;
  char c = 0;
  bool have = false;
  while (true) {
    if (DosError e = Peek(&c, &have)) return e;
    if (!have) return dos::kOk;
    *got = true;
    ++pos_;
    if (c == '\r') {
      if (DosError e = Peek(&c, &have)) return e;
      if (have && c == '\n') {
        ++pos_;
        return dos::kOk;
      }
      c = '\r';
    }
    if (line->size() < max_chars) *line += c;
  }
}

std::string MessageTextLine(const Text& line) {
  constexpr size_t kMaxChars = 254;
  std::string out = line.substr(0, kMaxChars);
  for (char& c : out)
    if (c == '\0' || c == '\x01' || c == '\r' || c == '\n' || c == '\x1A') c = ' ';
  out += '\r';
  return out;
}

}  // namespace fc
