#include "driver/switches.h"

#include <gtest/gtest.h>

#include "driver/run_state.h"
#include "platform/memory/platform.h"

namespace fc {
namespace {

struct SwitchCase {
  const char* tail;
  const char* upper_switch;
  bool present;
  const char* value;
};

// Each switch of the table, read once from the command line.
TEST(SwitchRule, IsACaseInsensitivePrefixMatchOnAnyParameterLowestFirst) {
  const SwitchCase cases[] = {
      {"D:\\ZFAX -h", "-H", true, ""},
      {"D:\\ZFAX /h", "-H", true, ""},  // -H, -L and -? have a slash form
      {"D:\\ZFAX /l", "-L", true, ""},
      {"D:\\ZFAX /?", "-?", true, ""},
      {"D:\\ZFAX -H1", "-H", true, ""},  // a switch without a value has none
      {"D:\\ZFAX /N", "-N", false, ""},  // no slash form for -N
      {"D:\\ZFAX /A2:240/5", "-A", false, ""},  // nor for -A
      {"D:\\ZFAX -a2:240/5", "-A", true, "2:240/5"},
      {"D:\\ZFAX -DEBUGX", "-DEBUG", true, ""},
      {"D:\\ZFAX -debugging", "-DEBUG", true, ""},
      {"D:\\ZFAX -D", "-DEBUG", false, ""},
      {"-h D:\\ZFAX", "-H", true, ""},  // parameter 1 counts like any other
      {"D:\\ZFAX -N", "-N", true, ""},
      {"D:\\ZFAX -NC:\\FD\\NETMAIL", "-N", true, "C:\\FD\\NETMAIL"},
      {"D:\\ZFAX -Nc:\\net -ND:\\OTHER", "-N", true, "c:\\net"},  // the value as typed, first match
      {"D:\\ZFAX /Nc:\\net -ND:\\OTHER", "-N", true, "D:\\OTHER"},
      {"D:\\ZFAX -H", "-IM", false, ""},
      {"D:\\ZFAX -I", "-IM", false, ""},
      {"D:\\ZFAX -im", "-IM", true, ""},
      {"", "-?", false, ""},
  };
  for (const auto& c : cases) {
    MemoryPlatform mem;
    mem.sys.command_tail = c.tail;
    RunState state(mem.platform());
    EXPECT_EQ(SwitchPresent(state.switches, c.upper_switch), c.present) << c.tail << " " << c.upper_switch;
    EXPECT_EQ(SwitchValue(state.switches, c.upper_switch), c.value) << c.tail << " " << c.upper_switch;
  }
}

TEST(SplitCommandTail, SplitsAtRunsOfBlanksTabsAndControlBytes) {
  std::vector<Text> expected{"D:\\ZFAX", "-H", "\"a", "b\""};
  EXPECT_EQ(SplitCommandTail("  D:\\ZFAX\t\t-H \r\"a b\"\x01"), expected);
  EXPECT_TRUE(SplitCommandTail("   ").empty());
}

}  // namespace
}  // namespace fc
