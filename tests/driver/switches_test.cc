#include "driver/switches.h"

#include <gtest/gtest.h>

#include "driver/run_state.h"
#include "platform/memory_platform.h"

namespace fc {
namespace {

struct SwitchCase {
  const char* tail;
  const char* upper_switch;
  bool present;
  const char* value;
};

TEST(SwitchRule, IsACaseInsensitivePrefixMatchOnAnyParameterLowestFirst) {
  const SwitchCase cases[] = {
      {"D:\\ZFAX -h", "-H", true, ""},
      {"D:\\ZFAX /h", "/H", true, ""},
      {"D:\\ZFAX -H1", "-H", true, "1"},
      {"D:\\ZFAX /N", "-N", false, ""},  // no slash form for -N
      {"D:\\ZFAX -DEBUGX", "-DEBUG", true, "X"},
      {"D:\\ZFAX -debugging", "-DEBUG", true, "ging"},
      {"-h D:\\ZFAX", "-H", true, ""},  // parameter 1 counts like any other
      {"D:\\ZFAX -N", "-N", true, ""},
      {"D:\\ZFAX -NC:\\FD\\NETMAIL", "-N", true, "C:\\FD\\NETMAIL"},
      {"D:\\ZFAX -Nc:\\net -ND:\\OTHER", "-N", true, "c:\\net"},  // the value as typed, first match
      {"D:\\ZFAX -H", "-IM", false, ""},
      {"", "-?", false, ""},
  };
  for (const auto& c : cases) {
    MemoryPlatform mem;
    mem.sys.command_tail = c.tail;
    RunState state(mem.platform());
    EXPECT_EQ(SwitchPresent(state, c.upper_switch), c.present) << c.tail << " " << c.upper_switch;
    EXPECT_EQ(SwitchValue(state, c.upper_switch), c.value) << c.tail << " " << c.upper_switch;
  }
}

TEST(SplitCommandTail, SplitsAtRunsOfBlanksTabsAndControlBytes) {
  std::vector<Text> expected{"D:\\ZFAX", "-H", "\"a", "b\""};
  EXPECT_EQ(SplitCommandTail("  D:\\ZFAX\t\t-H \r\"a b\"\x01"), expected);
  EXPECT_TRUE(SplitCommandTail("   ").empty());
}

}  // namespace
}  // namespace fc
