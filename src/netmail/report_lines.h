// The report text file read back line by line, and its lines as lines of
// a message text.
#pragma once

#include <cstddef>
#include <string>

#include "platform/file_system.h"

namespace fc {

// Lines of a DOS text file end with CR LF; a CR or LF on its own is part
// of the line. The last line may lack its CR LF.
class TextLineReader {
 public:
  TextLineReader(FileSystem& fs, FileHandle handle) : fs_(fs), handle_(handle) {}

  // Reads the next line into *line, keeping at most `max_chars` of it (the
  // rest of a longer line is skipped). *got is false at the end of the
  // file. Returns the DOS error of a failed read.
  FileStatus Next(Text* line, bool* got, size_t max_chars = 255);

 private:
  // The byte at the read position; false at the end of the file.
  FileStatus Peek(char* c, bool* have);

  FileSystem& fs_;
  FileHandle handle_;
  std::string buffer_;
  size_t pos_ = 0;
  bool at_end_ = false;
};

// One report line as a line of the message text: at most 254 characters
// and the CR. NUL, ^A, CR, LF and ^Z inside the line become blanks, so the
// line cannot end the text, start a control line, split in two, or end
// the message early for a reader that takes ^Z as the end of a file.
std::string MessageTextLine(const Text& line);

}  // namespace fc
