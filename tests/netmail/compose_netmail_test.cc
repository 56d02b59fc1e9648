#include "netmail/compose_netmail.h"

#include <gtest/gtest.h>

#include "netmail_fixture.h"

namespace fc {
namespace {

using testing_netmail::kFaxFile;
using testing_netmail::kReport;
using NetmailComposition = testing_netmail::NetmailTest;

TEST_F(NetmailComposition, ShowsFiveLinesUnderDebug) {
  ASSERT_FALSE(Compose("D:\\ZFAX -Nc:\\fd\\netmail -A1:234/56 -DEBUG").ended);
  EXPECT_EQ(mem.console.Lines(),
            (std::vector<std::string>{
                std::string(65, '-'),
                "Creating NetMail:   C:\\FD\\NETMAIL\\18.MSG, Flags:PVT,FIL,K/S,LOC",
                std::string("Importing Textfile: ") + kReport,
                "Sending NetMail   : FaxCrier, 1:234/56, -> Sysop, 1:234/56",
                std::string("Subject/FAXfile   : ") + kFaxFile,
            }));
  EXPECT_TRUE(mem.fs.Exists(Msg("18.MSG")));
}

TEST_F(NetmailComposition, WritesNothingWithoutTheNetmailSwitch) {
  mem.fs.FailNth(MemoryFileSystem::Op::kOpen, "ZF.TMP", 1, dos::kAccessDenied);
  EXPECT_FALSE(Compose("D:\\ZFAX -A1:234/56 -DEBUG").ended);
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"1.MSG", "17.MSG", "2.MSG"}));
  EXPECT_EQ(mem.console.output, "");
}

TEST_F(NetmailComposition, ReportsABadAkaAndGoesOn) {
  ASSERT_FALSE(Compose("D:\\ZFAX -NC:\\FD\\NETMAIL -A1:23x/56").ended);
  EXPECT_EQ(mem.console.Lines(), (std::vector<std::string>{"Error in 23x"}));
  EXPECT_TRUE(mem.fs.Exists(Msg("18.MSG")));
}

struct PrepareCase {
  const char* tail;
  const char* folder;
  FidoAddress address;
  const char* to_name;
};

TEST(PrepareNetmailRequest, TakesFolderAddressAndNameFromSwitchesOrTheMailer) {
  MailerSetup setup;
  setup.NetmailPath = "C:\\FD\\NETMAIL\\";
  setup.MainAddress = {2, 2448, 100, 0};
  setup.SysopName = "Joe Sysop with a name of 37 letters!";  // 36 characters
  const PrepareCase cases[] = {
      {"D:\\ZFAX -N", "C:\\FD\\NETMAIL\\", {2, 2448, 100, 0}, "Joe Sysop with a name of 37 letters"},
      {"D:\\ZFAX -NX", "C:\\FD\\NETMAIL\\", {2, 2448, 100, 0}, "Joe Sysop with a name of 37 letters"},
      {"D:\\ZFAX -Nc:\\Net", "c:\\Net", {2, 2448, 100, 0}, "Joe Sysop with a name of 37 letters"},
      {"D:\\ZFAX", "C:\\FD\\NETMAIL\\", {2, 2448, 100, 0}, "Joe Sysop with a name of 37 letters"},
      {"D:\\ZFAX -a1:234/56.7 -N", "C:\\FD\\NETMAIL\\", {1, 234, 56, 7}, "Sysop"},
  };
  for (const PrepareCase& c : cases) {
    MemoryPlatform mem;
    mem.sys.command_tail = c.tail;
    RunState state(mem.platform());
    state.fax.FaxFilePath = kFaxFile;
    NetmailRequest request;
    PrepareNetmailRequest(state, setup, request);
    EXPECT_EQ(request.NetmailFolder, c.folder) << c.tail;
    EXPECT_EQ(request.OrigAddress, c.address) << c.tail;
    EXPECT_EQ(request.DestAddress, c.address) << c.tail;
    EXPECT_EQ(request.ToName, c.to_name) << c.tail;
    EXPECT_EQ(request.FromName, "FaxCrier");
    EXPECT_EQ(request.Subject, kFaxFile);
    EXPECT_EQ(request.Attributes, 0x0191);
  }
}

TEST_F(NetmailComposition, WritesIntoTheRootWhenThereIsNoMailerAndNoFolder) {
  ASSERT_FALSE(Compose("D:\\ZFAX -N").ended);
  auto bytes = mem.fs.FileBytes("C:\\2.MSG");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->substr(36, 1), std::string(1, '\0'));  // no addressee
  EXPECT_EQ(bytes->substr(166, 24), std::string(8, '\0') + std::string(12, '\0') + "\x91\x01" + std::string(2, '\0'));
}

}  // namespace
}  // namespace fc
