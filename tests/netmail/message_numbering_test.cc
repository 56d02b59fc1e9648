#include "netmail/message_numbering.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "driver/run_state.h"
#include "netmail/message_placement.h"
#include "netmail/netmail_request.h"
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

// Where the numbering starts decides nothing but where it lands: from the
// number FirstNumberToTry gives it lands where it lands from one above
// the highest plain message, past every number a message of any kind or
// another program's work file takes, and past 32767 from 1 up. Entries:
// "N.MSG" a plain message, "+h" hidden, "+d" a directory of that name.
struct LandingCase {
  std::vector<const char*> entries;  // in C:\FD\NETMAIL
  int32_t message;                   // the number the new message gets
};

const LandingCase kLandings[] = {
    {{}, 2},
    {{"1.MSG", "2.MSG", "17.MSG"}, 18},
    {{"3.MSG", "4.MSG+h", "5.MSG+d", "6.MSG", "7.MSG+h"}, 8},
    {{"3.MSG", "5.MSG+h", "6.MSG+h"}, 4},
    {{"3.MSG", "4.MSG+h", "5.tmp", "6.MSG+h"}, 7},
    {{"5.MSG+h", "6.MSG+d"}, 2},
    {{"1.MSG+h", "2.MSG+h", "3.MSG"}, 4},
    {{"1.MSG+h", "2.MSG", "32766.MSG", "32767.MSG+h"}, 3},
    {{"017.MSG", "18.MSG+h", "19.msg"}, 20},
    {{"9.MSG", "10.MSG+h", "LASTREAD.MSG", "11.MSG+d", "40000.MSG"}, 12},
};

TEST(FirstNumberToTry, LandsWhereOneAboveTheHighestPlainMessageLands) {
  for (const LandingCase& c : kLandings) {
    for (bool from_highest : {false, true}) {
      MemoryPlatform mem;
      mem.fs.AddDir("C:\\FD\\NETMAIL");
      for (std::string entry : c.entries) {
        const std::string path = "C:\\FD\\NETMAIL\\" + entry.substr(0, entry.find('+'));
        if (entry.ends_with("+d"))
          mem.fs.AddDir(path);
        else
          mem.fs.AddFile(path, "x", entry.ends_with("+h") ? dos::kAttrHidden : 0);
      }
      RunState state(mem.platform());
      FolderNumbers listed;
      NetmailRequest request;
      request.NetmailFolder = "C:\\FD\\NETMAIL";
      request.MessageNumber = from_highest ? HighestMessageNumber(state, request.NetmailFolder, &listed) + 1
                                           : FirstNumberToTry(state, request.NetmailFolder, &listed);
      ASSERT_EQ(CreateMessageFile(state, request, listed), dos::kOk) << c.entries.size();
      EXPECT_EQ(request.MessageNumber, c.message) << c.entries.size() << (from_highest ? " from the highest" : "");
    }
  }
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
