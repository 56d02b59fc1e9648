// Reading the report back line by line: CR LF ends a line, a CR or LF on
// its own is part of it, a long line keeps only its first characters, and
// none of that depends on where the reader's 512-byte buffer happens to end.
#include "netmail/report_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory/file_system.h"

namespace fc {
namespace {

std::vector<std::string> ReadLines(const std::string& bytes, size_t max_chars) {
  MemoryFileSystem fs;
  fs.AddFile("C:\\REPORT.TMP", bytes);
  FileHandle h = kNoHandle;
  EXPECT_EQ(fs.Open("C:\\REPORT.TMP", dos::kModeReadDenyNone, &h), dos::kOk);
  TextLineReader reader(fs, h);
  std::vector<std::string> lines;
  for (;;) {
    Text line;
    bool got = false;
    EXPECT_EQ(reader.Next(&line, &got, max_chars), dos::kOk);
    if (!got) break;
    lines.push_back(line);
  }
  return lines;
}

struct LinesCase {
  const char* name;
  std::string bytes;
  size_t max_chars;
  std::vector<std::string> lines;
};

TEST(ReportLines, CrLfEndsALineAndNothingElseDoes) {
  const std::vector<LinesCase> cases = {
      {"two lines", "one\r\ntwo\r\n", 255, {"one", "two"}},
      {"a last line without its CR LF", "one\r\ntwo", 255, {"one", "two"}},
      {"an empty line", "\r\n\r\nx\r\n", 255, {"", "", "x"}},
      {"a CR on its own", "a\rb\r\n", 255, {"a\rb"}},
      {"an LF on its own", "a\nb\r\n", 255, {"a\nb"}},
      {"a CR before the CR LF", "a\r\r\n", 255, {"a\r"}},
      {"a CR at the very end", "a\r", 255, {"a\r"}},
      {"a long line cut", "abcdef\r\nxy\r\n", 4, {"abcd", "xy"}},
      {"a cut that falls on a lone CR", "abc\rdef\r\n", 3, {"abc"}},
      {"nothing at all", "", 255, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadLines(c.bytes, c.max_chars), c.lines) << c.name;
}

TEST(ReportLines, TheBufferEndFallsAnywhereInALine) {
  // The 512-byte buffer ends before, on and after the CR and the LF.
  for (size_t first = 505; first <= 515; ++first) {
    std::string a(first, 'a');
    std::string b(600, 'b');
    std::string bytes = a + "\r\n" + b + "\r" + "c\r\nd";
    EXPECT_EQ(ReadLines(bytes, 1000), (std::vector<std::string>{a, b + "\rc", "d"})) << first;
    EXPECT_EQ(ReadLines(bytes, 508), (std::vector<std::string>{a.substr(0, 508), b.substr(0, 508), "d"})) << first;
  }
}

}  // namespace
}  // namespace fc
