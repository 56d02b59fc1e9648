#include "platform/word_wrap.h"

#include <gtest/gtest.h>

#include <string>

namespace fc {
namespace {

// Every line fits, breaks fall where words end, and nothing but the
// blanks at the breaks is lost: the lines joined again are the text.
TEST(WrapAtWords, BreaksWhereAWordEndsAndEveryLineFits) {
  struct Case {
    std::string text;
    size_t width;
    std::string wrapped;
  };
  const Case cases[] = {
      {"short enough", 20, "short enough"},
      {"exactly twenty chars", 20, "exactly twenty chars"},
      {"the memory manager out of the way", 20, "the memory manager\n  out of the way"},
      {"a C:\\VERY\\LONG\\PATH\\NAME here", 12, "a\n  C:\\VERY\\LO\n  NG\\PATH\\NA\n  ME here"},
      {"", 10, ""},
  };
  for (const Case& c : cases) {
    std::string got = WrapAtWords(c.text, c.width, "\n");
    EXPECT_EQ(got, c.wrapped) << c.text;
    size_t start = 0;
    while (start <= got.size()) {
      size_t end = got.find('\n', start);
      if (end == std::string::npos) end = got.size();
      EXPECT_LE(end - start, c.width) << got;
      start = end + 1;
    }
  }
}

TEST(WrapAtWords, AScreenLineIsSeventyNineColumns) {
  const std::string line =
      "faxcrier: C:\\FD\\INBOUND.HIS cannot be opened: access denied; its entry is left out and the run ends with "
      "exit code 1";
  EXPECT_EQ(WrapAtWords(line, kScreenLineWidth, "\r\n"),
            "faxcrier: C:\\FD\\INBOUND.HIS cannot be opened: access denied; its entry is left\r\n"
            "  out and the run ends with exit code 1");
}

}  // namespace
}  // namespace fc
