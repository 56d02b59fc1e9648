#include "netmail/message_numbering.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "driver/run_state.h"
#include "platform/memory/platform.h"

namespace fc {
namespace {

struct NumberingCase {
  std::vector<const char*> files;  // in C:\FD\NETMAIL
  int16_t highest;
  const char* console;
};

const NumberingCase kCases[] = {
    {{}, 1, ""},
    {{"1.MSG", "2.MSG", "17.MSG"}, 17, ""},
    {{"2.MSG", "LASTREAD.MSG", "5.msg"}, 5, "Bad Msg-Filename LASTREAD\n"},
    {{"0.MSG"}, 1, ""},
    {{"40000.MSG", "3.MSG"}, 3, ""},  // 40000 is negative in 16 bits
    {{"65537.MSG"}, 1, ""},
    {{"65538.MSG"}, 2, ""},
    {{"32767.MSG", "9.MSG"}, 32767, ""},
    {{"17.MSGX", "20.TXT", "18.MS"}, 1, ""},
};

TEST(HighestMessageNumber, IsTheHighestPositiveNumberOrOne) {
  for (const NumberingCase& c : kCases) {
    MemoryPlatform mem;
    mem.fs.AddDir("C:\\FD\\NETMAIL");
    for (const char* name : c.files) mem.fs.AddFile(std::string("C:\\FD\\NETMAIL\\") + name, "x");
    RunState state(mem.platform());
    EXPECT_EQ(HighestMessageNumber(state, "C:\\FD\\NETMAIL\\"), c.highest) << c.files.size();
    EXPECT_EQ(mem.console.output, c.console);
  }
}

TEST(HighestMessageNumber, SearchesAFolderWithoutBackslashAsIfItHadOne) {
  MemoryPlatform mem;
  mem.fs.AddFile("C:\\FD\\NETMAIL\\17.MSG", "x");
  mem.fs.AddFile("C:\\FD\\NETMAIL.MSG", "x");  // would match "C:\FD\NETMAIL*.MSG"
  RunState state(mem.platform());
  EXPECT_EQ(HighestMessageNumber(state, "C:\\FD\\NETMAIL"), 17);
}

TEST(HighestMessageNumber, SeesNeitherHiddenFilesNorDirectories) {
  MemoryPlatform mem;
  mem.fs.AddFile("C:\\FD\\NETMAIL\\3.MSG", "x");
  mem.fs.AddFile("C:\\FD\\NETMAIL\\18.MSG", "x", dos::kAttrHidden);
  mem.fs.AddDir("C:\\FD\\NETMAIL\\30.MSG");
  RunState state(mem.platform());
  EXPECT_EQ(HighestMessageNumber(state, "C:\\FD\\NETMAIL\\"), 3);
}

TEST(HighestMessageNumber, GivesOneForAFolderThatDoesNotExist) {
  MemoryPlatform mem;
  RunState state(mem.platform());
  EXPECT_EQ(HighestMessageNumber(state, "C:\\NOWHERE"), 1);
  EXPECT_EQ(mem.console.output, "");
}

TEST(HighestMessageNumber, SearchesTheRootForAnEmptyFolder) {
  MemoryPlatform mem;
  mem.fs.AddFile("C:\\7.MSG", "x");
  RunState state(mem.platform());
  EXPECT_EQ(HighestMessageNumber(state, ""), 7);
}

TEST(MessageNumberOfName, TakesTheStemBeforeTheFirstDot) {
  for (auto [name, number] : {std::pair{"17.MSG", 17}, {"12", 12}, {"-3.MSG", -3}, {"1.2.MSG", 1}}) {
    EXPECT_EQ(MessageNumberOfName(name).number, number) << name;
    EXPECT_EQ(MessageNumberOfName(name).complaint, "") << name;
  }
  EXPECT_EQ(MessageNumberOfName(".MSG").number, 0);
  EXPECT_EQ(MessageNumberOfName(".MSG").complaint, "Bad Msg-Filename ");
  EXPECT_EQ(MessageNumberOfName("X1.MSG").complaint, "Bad Msg-Filename X1");
}

}  // namespace
}  // namespace fc
