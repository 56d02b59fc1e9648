#include "driver/numbers.h"

#include <gtest/gtest.h>

namespace fc {
namespace {

struct PadCase {
  int32_t value;
  int width;
  const char* expected;
};

TEST(PaddedNumber, AddsBlanksInFrontButNeverCuts) {
  const PadCase cases[] = {{5, 3, "  5"}, {-5, 3, " -5"}, {12345, 3, "12345"}, {7, 0, "7"}, {0, 1, "0"}};
  for (const auto& c : cases) EXPECT_EQ(PaddedNumber(c.value, c.width), c.expected) << c.value;
}

TEST(ZeroPadNumber, TurnsEveryPaddingBlankIntoZero) {
  const PadCase cases[] = {{5, 3, "005"}, {-5, 3, "0-5"}, {123, 2, "123"}, {0, 0, "0"}};
  for (const auto& c : cases) EXPECT_EQ(ZeroPadNumber(c.value, c.width), c.expected) << c.value;
}

TEST(ZeroFilledNumber, KeepsTheLastDigitsOfTenZerosAndTheNumber) {
  const PadCase cases[] = {
      {5, 3, "005"},
      {12345, 3, "345"},
      {7, 12, "00000000007"},  // never more than ten leading zeros
      {0, 1, "0"},
      {42, 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ZeroFilledNumber(c.value, c.width), c.expected) << c.value;
}

TEST(TwoDigits, PadsToTwoAndCutsLongerNumbersToTheirFirstTwo) {
  const std::pair<uint16_t, const char*> cases[] = {{0, "00"}, {7, "07"}, {42, "42"}, {100, "10"}, {123, "12"}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(TwoDigits(value), expected) << value;
}

TEST(HexTexts, AreUpperCaseWithFixedWidth) {
  EXPECT_EQ(HexDigit(0x3C), "C");
  EXPECT_EQ(HexByte(10), "0A");
  EXPECT_EQ(HexByte(255), "FF");
  EXPECT_EQ(HexWord(0), "0000");
  EXPECT_EQ(HexWord(0x1F2), "01F2");
  EXPECT_EQ(HexWord(0xABCD), "ABCD");
}

TEST(NumberText, IsPlainSignedDecimal) {
  EXPECT_EQ(NumberText(0), "0");
  EXPECT_EQ(NumberText(-2147483647 - 1), "-2147483648");
}

struct ParseCase {
  const char* text;
  std::optional<int32_t> expected;
};

TEST(ParseInteger, AcceptsBlanksSignDecimalAndDollarHexOnly) {
  const ParseCase cases[] = {
      {"7", 7},
      {"   42", 42},
      {"+3", 3},
      {"-1", -1},
      {"$1F", 0x1F},
      {"$ff", 0xFF},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"$100000000", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-", std::nullopt},
      {"$", std::nullopt},
      {"abc", std::nullopt},
      {"12abc", std::nullopt},
      {"7 ", std::nullopt},
      {"1F", std::nullopt},
      {"0x1F", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseInteger(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
}  // namespace fc
