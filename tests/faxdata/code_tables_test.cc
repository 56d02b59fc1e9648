#include "faxdata/code_tables.h"

#include <gtest/gtest.h>

namespace fc {
namespace {

TEST(CodeTables, GiveTheLastEntryOfEachTable) {
  EXPECT_EQ(SpeedText(0), "1200");
  EXPECT_EQ(SpeedText(6), "14400");
  EXPECT_EQ(PageFormatText(2), "A3");
  EXPECT_EQ(CodingSchemeText(3), "2-D (MR), High");
  EXPECT_EQ(ErrLvlText(80), "Argument Error");
  EXPECT_EQ(ErrLvlText(64), "Critical Error on Disk");
}

TEST(CodeTables, ShowAValueOutsideATableAsUnknownWithTheNumber) {
  EXPECT_EQ(SpeedText(7), "Unknown (7)");
  EXPECT_EQ(PageFormatText(3), "Unknown (3)");
  EXPECT_EQ(CodingSchemeText(4), "Unknown (4)");
  EXPECT_EQ(CodingSchemeText(65535), "Unknown (65535)");
  EXPECT_EQ(ErrLvlText(81), "");
  EXPECT_EQ(ErrLvlText(65535), "");
}

TEST(CodeTables, StatusNamesTheTextOnlyUpTo80) {
  struct Case {
    uint16_t err_lvl;
    const char* status;
  };
  const Case cases[] = {
      {0, "00h - OK"},  {8, "08h - "},  {36, "24h - No Carrier"}, {80, "50h - Argument Error"},
      {81, "51h"},      {300, "2Ch"},   {0x0130, "30h"},          {0x0100, "00h"},
  };
  for (const Case& c : cases) EXPECT_EQ(StatusText(c.err_lvl), c.status) << c.err_lvl;
}

}  // namespace
}  // namespace fc
