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

// The walk down a folder's messages, highest first: work files and other
// programs' names are passed over, and every number from 32767 to 1 can
// be reached across the bytes the numbers share.
TEST(FolderNumbers, WalksDownTheMessagesHighestFirst) {
  FolderNumbers numbers;
  for (const char* name : {"1.MSG", "4.MSG", "5.MSG", "6.TMP", "7.tmp", "100.MSG", "32767.MSG", "8.MSG"})
    numbers.Note(name);
  std::vector<int32_t> walked;
  for (int32_t n = numbers.HighestMessageBelow(32768); n >= 1; n = numbers.HighestMessageBelow(n)) walked.push_back(n);
  EXPECT_EQ(walked, (std::vector<int32_t>{32767, 100, 8, 5, 4, 1}));
  EXPECT_EQ(FolderNumbers().HighestMessageBelow(32768), 0);
}

}  // namespace
}  // namespace fc
