#include "netmail/message_texts.h"

#include <gtest/gtest.h>


namespace fc {
namespace {

TEST(AttributeText, NamesTheSetBitsFromBitZeroUp) {
  EXPECT_EQ(AttributeText(0x0191), "PVT,FIL,K/S,LOC");
  EXPECT_EQ(AttributeText(0), "");
  EXPECT_EQ(AttributeText(0x8000), "URQ");
  Text all = AttributeText(0xFFFF);
  EXPECT_EQ(all, "PVT,CRA,RCV,SNT,FIL,TRS,ORP,K/S,LOC,HLD,RSV,FRQ,RRQ,RRC,ARQ,URQ");
  EXPECT_EQ(all.size(), 63u);
}

constexpr DateTime kMarch7th1994{1994, 3, 7, 9, 5, 30, 0};

TEST(MessageDateText, IsDayMonthYearAndTimeWithTwoDigitsEach) {
  EXPECT_EQ(MessageDateText(kMarch7th1994), "07 Mar 94  09:05:30");
  EXPECT_EQ(MessageDateText(DateTime{2003, 12, 31, 23, 59, 8, 0}), "31 Dec 03  23:59:08");
}

TEST(PackedTime, PacksTheTimeAsDosDoes) {
  // 1994-03-07: (14 << 9) | (3 << 5) | 7; 09:05:30: (9 << 11) | (5 << 5) | 15.
  EXPECT_EQ(PackedTime(kMarch7th1994), (0x1C67u << 16) | 0x48AFu);
}

TEST(MsgIdSerial, CountsDaysAndTwoSecondSteps) {
  DateTime now = kMarch7th1994;
  EXPECT_EQ(MsgIdSerial(now), "13F33FED");
  now.second = 31;  // the same 2-second step
  EXPECT_EQ(MsgIdSerial(now), "13F33FED");
  now.second = 32;
  EXPECT_EQ(MsgIdSerial(now), "13F33FEE");
  EXPECT_EQ(MsgIdSerial(DateTime{1980, 1, 1, 0, 0, 0, 0}), "00010000");
}

}  // namespace
}  // namespace fc
