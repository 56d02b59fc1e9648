#include "netmail/message_texts.h"

#include <gtest/gtest.h>

#include "driver/run_state.h"
#include "platform/memory_platform.h"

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

TEST(MessageDateText, IsDayMonthYearAndTimeWithTwoDigitsEach) {
  MemoryPlatform mem;
  RunState state(mem.platform());
  EXPECT_EQ(MessageDateText(state), "07 Mar 94  09:05:30");
  mem.sys.now = DateTime{2003, 12, 31, 23, 59, 8, 0};
  EXPECT_EQ(MessageDateText(state), "31 Dec 03  23:59:08");
}

TEST(CurrentPackedTime, PacksTheClockAsDosDoes) {
  MemoryPlatform mem;
  RunState state(mem.platform());
  // 1994-03-07: (14 << 9) | (3 << 5) | 7; 09:05:30: (9 << 11) | (5 << 5) | 15.
  EXPECT_EQ(CurrentPackedTime(state), (0x1C67u << 16) | 0x48AFu);
}

TEST(MsgIdSerial, CountsDaysAndTwoSecondSteps) {
  MemoryPlatform mem;
  RunState state(mem.platform());
  EXPECT_EQ(MsgIdSerial(state), "13F33FED");
  mem.sys.now.second = 31;  // the same 2-second step
  EXPECT_EQ(MsgIdSerial(state), "13F33FED");
  mem.sys.now.second = 32;
  EXPECT_EQ(MsgIdSerial(state), "13F33FEE");
  mem.sys.now = DateTime{1980, 1, 1, 0, 0, 0, 0};
  EXPECT_EQ(MsgIdSerial(state), "00010000");
}

}  // namespace
}  // namespace fc
