#include "netmail/message_placement.h"

#include <gtest/gtest.h>

#include <functional>

#include "netmail/netmail_request.h"
#include "netmail_fixture.h"
#include "support/forwarding_file_system.h"

namespace fc {
namespace {

using testing_netmail::kFaxFile;
using testing_netmail::kReport;
using MessagePlacement = testing_netmail::NetmailTest;

TEST(WorkFileName, IsTheSameForEveryTaskAndNeverEndsInMsg) {
  EXPECT_EQ(WorkFileName(18), "18.TMP");
  EXPECT_EQ(WorkFileName(-32768), "-32768.TMP");
}

// The in-memory disk, with something done by "another task" just before
// each exclusive create.
class OtherTaskFileSystem : public testing::ForwardingFileSystem {
 public:
  OtherTaskFileSystem(MemoryFileSystem& inner, std::function<void(const Text&)> before_create)
      : ForwardingFileSystem(inner), before_create_(std::move(before_create)) {}

  DosError CreateNew(const Text& p, uint8_t m, FileHandle* h) override {
    before_create_(p);
    return inner_.CreateNew(p, m, h);
  }

 private:
  std::function<void(const Text&)> before_create_;
};

// Another task held 18.TMP while this run looked at the folder and has
// just renamed it to 18.MSG: the run moves on before it announces a name.
TEST_F(MessagePlacement, AnnouncesTheNumberItWritesWhenAnotherTaskJustTookOne) {
  OtherTaskFileSystem fs(mem.fs, [this](const Text& path) {
    if (path == Msg("18.TMP") && !mem.fs.Exists(Msg("18.MSG"))) mem.fs.AddFile(Msg("18.MSG"), "theirs");
  });
  UseFileSystem(fs);
  mem.sys.command_tail = "D:\\ZFAX -NC:\\FD\\NETMAIL -A1:234/56 -DEBUG";
  state().fax.FilePath = kFaxFile;
  ASSERT_FALSE(Run([&](RunState& s) { ComposeNetmail(s, kReport, OpenReport()); }).ended);
  EXPECT_EQ(mem.console.Lines().at(1), "Creating NetMail:   C:\\FD\\NETMAIL\\19.MSG, Flags:PVT,FIL,K/S,LOC");
  EXPECT_EQ(mem.fs.FileBytes(Msg("18.MSG")), "theirs");
  EXPECT_TRUE(mem.fs.Exists(Msg("19.MSG")));
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"1.MSG", "17.MSG", "18.MSG", "19.MSG", "2.MSG"}));
}

// A name the folder's search does not show (a dangling symlink 18.MSG on
// the host) is found taken only by the rename: the message becomes
// 19.MSG, and -DEBUG names 19.MSG, the message the run wrote.
class NameTakenAtRename : public testing::ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  DosError Rename(const Text& from, const Text& to) override {
    if (to.ends_with("\\18.MSG")) return dos::kFileExists;
    return inner_.Rename(from, to);
  }
};

TEST_F(MessagePlacement, DebugNamesTheMessageTheRunWroteAlsoWhenTheRenameMovedOn) {
  NameTakenAtRename fs(mem.fs);
  UseFileSystem(fs);
  mem.sys.command_tail = "D:\\ZFAX -NC:\\FD\\NETMAIL -A1:234/56 -DEBUG";
  state().fax.FilePath = kFaxFile;
  ASSERT_FALSE(Run([&](RunState& s) { ComposeNetmail(s, kReport, OpenReport()); }).ended);
  EXPECT_EQ(mem.console.Lines().at(1), "Creating NetMail:   C:\\FD\\NETMAIL\\19.MSG, Flags:PVT,FIL,K/S,LOC");
  EXPECT_TRUE(mem.fs.Exists(Msg("19.MSG")));
  EXPECT_FALSE(mem.fs.Exists(Msg("18.MSG")));
  EXPECT_FALSE(mem.fs.Exists(Msg("18.TMP")));
}

TEST(PublishMessageFile, MovesOnWhenTheNameWasTakenMeanwhile) {
  MemoryPlatform mem;
  mem.fs.AddFile("C:\\NET\\18.TMP", "mine");
  mem.fs.AddFile("C:\\NET\\18.MSG", "theirs");
  mem.fs.AddFile("C:\\NET\\19.MSG", "theirs too");
  RunState state(mem.platform());
  NetmailRequest request;
  request.NetmailFolder = "C:\\NET\\";
  request.MessageNumber = 18;
  request.WorkFilePath = "C:\\NET\\18.TMP";
  EXPECT_EQ(PublishMessageFile(state, request), dos::kOk);
  EXPECT_EQ(request.MessageFileName, "20.MSG");
  EXPECT_EQ(mem.fs.FileBytes("C:\\NET\\18.MSG"), "theirs");
  EXPECT_EQ(mem.fs.FileBytes("C:\\NET\\20.MSG"), "mine");
  EXPECT_FALSE(mem.fs.Exists("C:\\NET\\18.TMP"));
}

}  // namespace
}  // namespace fc
