#include "driver/text.h"

#include <gtest/gtest.h>

namespace fc {
namespace {

struct TextCase {
  const char* input;
  const char* expected;
};

TEST(ProperCaseText, CapitalisesEveryWordStartAndLowersTheRest) {
  const TextCase cases[] = {
      {"D:\\ZFAX\\INFAX\\FAX00012.FAX", "D:\\Zfax\\Infax\\Fax00012.Fax"},
      {"my_file", "My_File"},
      {"12abc", "12Abc"},            // a digit is a separator
      {"JOE  SYSOP", "Joe  Sysop"},  // separators in a row
      {"a-b.c:d@e", "A-B.C:D@E"},    // punctuation up to "@" separates
      {"x[y", "X[y"},                // "[" is above "@": no separator
      {"\x84hnlich", "\x84Hnlich"},  // a byte above "z" leaves the flag set
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ProperCaseText(c.input), c.expected) << c.input;
}

TEST(TrimRightNuls, DropsOnlyTrailingNulsAndKeepsInnerOnes) {
  std::string field("C:\\ZFAX\0XY", 10);
  field.resize(70, '\0');
  EXPECT_EQ(TrimRightNuls(field), std::string("C:\\ZFAX\0XY", 10));
  EXPECT_EQ(TrimRightNuls(std::string(5, '\0')), "");
  EXPECT_EQ(TrimRightNuls("abc "), "abc ");
}

TEST(WithTrailingBackslash, TrimsBlanksThenAddsOneBackslash) {
  const TextCase cases[] = {
      {"", ""},
      {"   ", ""},
      {"C:\\ZFAX  ", "C:\\ZFAX\\"},
      {"C:\\ZFAX\\", "C:\\ZFAX\\"},
      {"C:\\ZFAX", "C:\\ZFAX\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithTrailingBackslash(c.input), c.expected) << c.input;
}

TEST(UpperText, ChangesOnlyAsciiLetters) { EXPECT_EQ(UpperText("ab\x84z{@"), "AB\x84Z{@"); }

}  // namespace
}  // namespace fc
