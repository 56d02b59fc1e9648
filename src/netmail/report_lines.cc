#include "netmail/report_lines.h"

namespace fc {

FileStatus TextLineReader::Peek(char* c, bool* have) {
  *have = false;
  if (pos_ == buffer_.size() && !at_end_) {
    buffer_.assign(512, '\0');
    size_t got = 0;
    FileStatus e = fs_.Read(handle_, buffer_.data(), buffer_.size(), &got);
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

// The characters up to the next CR of the buffer go into the line in one
// piece, as far as it has room: copying them one at a time was most of
// the DOS program's time.
FileStatus TextLineReader::Next(Text* line, bool* got, size_t max_chars) {
  line->clear();
  *got = false;
  char c = 0;
  bool have = false;
  while (true) {
    if (FileStatus e = Peek(&c, &have); !e.ok()) return e;
    if (!have) return dos::kOk;
    *got = true;
    size_t cr = buffer_.find('\r', pos_);
    if (cr == std::string::npos) cr = buffer_.size();
    size_t room = line->size() < max_chars ? max_chars - line->size() : 0;
    line->append(buffer_, pos_, cr - pos_ < room ? cr - pos_ : room);
    pos_ = cr;
    if (pos_ == buffer_.size()) continue;
    ++pos_;
    if (FileStatus e = Peek(&c, &have); !e.ok()) return e;
    if (have && c == '\n') {
      ++pos_;
      return dos::kOk;
    }
    if (line->size() < max_chars) *line += '\r';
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
