#include "netmail/message_placement.h"

#include <gtest/gtest.h>

#include <functional>

#include "netmail/message_numbering.h"
#include "netmail/netmail_request.h"
#include "netmail_fixture.h"
#include "testing/memory_decorator.h"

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
class OtherTaskFileSystem : public testing::MemoryDecorator {
 public:
  OtherTaskFileSystem(MemoryFileSystem& inner, std::function<void(const Text&)> before_create)
      : MemoryDecorator(inner), before_create_(std::move(before_create)) {}

  DosError DoCreateNew(const Text& p, uint8_t m, FileHandle* h) override {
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
  state().fax.FaxFilePath = kFaxFile;
  ASSERT_FALSE(Run([&](RunState& s) { ComposeNetmail(s, kReport, OpenReport()); }).ended);
  EXPECT_EQ(mem.console.Lines().at(1), "Creating NetMail:   C:\\FD\\NETMAIL\\19.MSG, Flags:PVT,FIL,K/S,LOC");
  EXPECT_EQ(mem.fs.FileBytes(Msg("18.MSG")), "theirs");
  EXPECT_TRUE(mem.fs.Exists(Msg("19.MSG")));
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"1.MSG", "17.MSG", "18.MSG", "19.MSG", "2.MSG"}));
}

// A name is taken over only when it is provably this program's work file:
// the listing's own "18.TMP", still the one entry of its name, spelled so,
// when the run opens it. Another program's "18.tmp", made after the
// listing, or standing where the listing showed "18.TMP", keeps its bytes
// and its name; the run takes the next number.
TEST_F(MessagePlacement, NeverTakesOverAnotherProgramsFileOfTheWorkFilesName) {
  struct Case {
    const char* what;
    bool listed;  // the folder held 18.TMP when the run listed it
  };
  for (const Case& c : {Case{"18.tmp made after the listing", false}, Case{"18.TMP become 18.tmp", true}}) {
    SCOPED_TRACE(c.what);
    testing_netmail::NetmailRun run;
    if (c.listed) run.mem.fs.AddFile(run.Msg("18.TMP"), "a dead run's half message");
    OtherTaskFileSystem fs(run.mem.fs, [&](const Text& path) {
      if (path == run.Msg("18.TMP")) {
        run.mem.fs.Delete(run.Msg("18.TMP"));
        run.mem.fs.AddFile(run.Msg("18.tmp"), "another program's data");
      }
    });
    run.UseFileSystem(fs);
    ASSERT_FALSE(run.Compose("D:\\ZFAX -NC:\\FD\\NETMAIL -A1:234/56").ended);
    EXPECT_EQ(run.mem.fs.FileBytes(run.Msg("18.tmp")), "another program's data");
    EXPECT_EQ(run.FolderNames(), (std::vector<std::string>{"1.MSG", "17.MSG", "18.tmp", "19.MSG", "2.MSG"}));
  }
}

// A name the folder's search does not show (a dangling symlink 18.MSG on
// the host) is found taken only by the rename: the message becomes
// 19.MSG, and -DEBUG names 19.MSG, the message the run wrote.
class NameTakenAtRename : public testing::MemoryDecorator {
 public:
  using MemoryDecorator::MemoryDecorator;
  DosError DoRename(const Text& from, const Text& to) override {
    if (to.ends_with("\\18.MSG")) return dos::kFileExists;
    return inner_.Rename(from, to);
  }
};

TEST_F(MessagePlacement, DebugNamesTheMessageTheRunWroteAlsoWhenTheRenameMovedOn) {
  NameTakenAtRename fs(mem.fs);
  UseFileSystem(fs);
  mem.sys.command_tail = "D:\\ZFAX -NC:\\FD\\NETMAIL -A1:234/56 -DEBUG";
  state().fax.FaxFilePath = kFaxFile;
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

// A search that counts its looks at single entries, each a look at an
// entry's attributes on the host.
class CountedSearch : public DirSearch {
 public:
  CountedSearch(std::unique_ptr<DirSearch> inner, int* looks) : inner_(std::move(inner)), looks_(looks) {}
  DosError Look(const Text& name, DirEntry* entry) override {
    ++*looks_;
    return inner_->Look(name, entry);
  }

 protected:
  DosError DoNext(DirEntry* entry) override {
    if (!filtered_) inner_->OnlyNames([this](std::string_view name) { return Wanted(name); });
    filtered_ = true;
    return inner_->Next(entry);
  }

 private:
  std::unique_ptr<DirSearch> inner_;
  int* looks_;
  bool filtered_ = false;
};

// Counts what the numbering costs: the searches of the folder (each a
// pass over its names on the host), the looks at single entries and the
// exclusive creates.
class CountingFileSystem : public testing::MemoryDecorator {
 public:
  using MemoryDecorator::MemoryDecorator;
  int searches = 0, looks = 0, creates = 0;
  std::unique_ptr<DirSearch> DoSearch(const Text& p, uint8_t mask) override {
    ++searches;
    return std::make_unique<CountedSearch>(inner_.Search(p, mask), &looks);
  }
  DosError DoCreateNew(const Text& p, uint8_t m, FileHandle* h) override {
    ++creates;
    return inner_.CreateNew(p, m, h);
  }
};

// Above the highest message, 18.MSG to 6017.MSG are all taken, and by
// every kind of entry the mail reader does not count: hidden messages,
// directories, dangling links, FIFOs, names such as "019.MSG"; between
// them empty lower-case work files nobody holds. The run finds the next
// free number from its listings of the folder, not by trying each one.
TEST_F(MessagePlacement, FindsTheNextFreeNumberPastThousandsOfEntriesFromAFewSearches) {
  for (int n = 18; n < 6018; ++n) {
    Text number = std::to_string(n);
    switch (n % 6) {
      case 0: mem.fs.AddFile(Msg(number + ".MSG"), "hidden", dos::kAttrHidden); break;
      case 1: mem.fs.AddDir(Msg(number + ".MSG")); break;
      case 2: mem.fs.AddSymlink(Msg(number + ".MSG"), "C:\\GONE\\" + number); break;
      case 3: mem.fs.AddSpecial(Msg(number + ".MSG")); break;
      case 4: mem.fs.AddFile(Msg("0" + number + ".MSG"), "system", dos::kAttrSystem); break;
      case 5:
        mem.fs.AddFile(Msg(number + ".MSG"), "hidden", dos::kAttrHidden | dos::kAttrSystem);
        mem.fs.AddFile(Msg(number + ".tmp"), "");
        break;
    }
  }
  CountingFileSystem fs(mem.fs);
  UseFileSystem(fs);
  mem.sys.command_tail = "D:\\ZFAX -NC:\\FD\\NETMAIL -A1:234/56";
  state().fax.FaxFilePath = kFaxFile;
  ASSERT_FALSE(Run([&](RunState& s) { ComposeNetmail(s, kReport, OpenReport()); }).ended);
  EXPECT_TRUE(mem.fs.Exists(Msg("6018.MSG")));
  EXPECT_FALSE(mem.fs.Exists(Msg("6018.TMP")));
  EXPECT_EQ(mem.fs.FileBytes(Msg("18.MSG")), "hidden");
  // The folder once, the new work file's name (no other program's in
  // another case beside it), then the new message's name.
  EXPECT_LE(fs.searches, 3);
  EXPECT_LE(fs.creates, 1);
}

// Every number from 18 to 32767 taken by an entry the mail reader does not
// count, and 17.MSG the highest message: the run looks at the attributes
// of a few names, not of every one of thousands, and the numbering wraps
// to the lowest free number.
TEST_F(MessagePlacement, LooksAtAFewEntriesOfAFolderWhoseHighNumbersAreAllTaken) {
  for (int n = 18; n <= 32767; ++n) {
    Text number = std::to_string(n);
    if (n % 2)
      mem.fs.AddFile(Msg(number + ".MSG"), "hidden", dos::kAttrHidden);
    else
      mem.fs.AddDir(Msg(number + ".MSG"));
  }
  CountingFileSystem fs(mem.fs);
  UseFileSystem(fs);
  mem.sys.command_tail = "D:\\ZFAX -NC:\\FD\\NETMAIL -A1:234/56";
  state().fax.FaxFilePath = kFaxFile;
  ASSERT_FALSE(Run([&](RunState& s) { ComposeNetmail(s, kReport, OpenReport()); }).ended);
  EXPECT_TRUE(mem.fs.Exists(Msg("3.MSG")));
  EXPECT_LE(fs.searches, 3);
  EXPECT_LE(fs.looks, 3);
}

// A disk where every work file name is there already (the listing shows
// the first, 2.TMP, as this program's), and the run's look at it (for a
// dead one) fails for want of handles.
class NoHandlesLeftFileSystem : public CountingFileSystem {
 public:
  using CountingFileSystem::CountingFileSystem;
  DosError DoCreateNew(const Text&, uint8_t, FileHandle*) override {
    ++creates;
    return dos::kFileExists;
  }
  DosError DoOpen(const Text&, uint8_t, FileHandle*) override { return dos::kTooManyOpenFiles; }
};

// The numbering stops at the first failure that is not a taken name, and
// says which, instead of trying all 32767 numbers and calling the folder
// full: a look at a work file that fails for want of handles, and a
// folder text with a NUL in it (a path ends at its first NUL, so every
// work file's path would end at one file outside the folder:
// "C:\FD\NETMAIL\" itself, or a file in the current directory).
TEST(CreateMessageFile, StopsAtTheFirstRefusalThatIsNotATakenName) {
  struct Case {
    const char* what;
    std::string folder;
    bool refusing_disk;
    DosError error;
    int most_creates;
  };
  const Case cases[] = {
      {"no handle left for the look", "C:\\FD\\NETMAIL", true, dos::kTooManyOpenFiles, 1},
      {"a NUL after the folder", std::string("C:\\FD\\NETMAIL\\\0\xE5\xE5", 17), false, dos::kPathNotFound, 0},
      {"a NUL inside a name", std::string("\xE5\xE5\xE5\0\x7F*9.8", 9), false, dos::kPathNotFound, 0},
  };
  for (const Case& c : cases) {
    MemoryPlatform mem;
    mem.fs.AddFile("C:\\FD\\NETMAIL\\1.MSG", "one");
    if (c.refusing_disk) mem.fs.AddFile("C:\\FD\\NETMAIL\\2.TMP", "half a message");
    NoHandlesLeftFileSystem refusing(mem.fs);
    CountingFileSystem counting(mem.fs);
    CountingFileSystem& fs = c.refusing_disk ? refusing : counting;
    RunState counted(Platform{fs, mem.console, mem.sys});
    NetmailRequest request;
    request.NetmailFolder = c.folder;
    request.MessageNumber = 2;
    FolderNumbers listed = ListFolderNumbers(counted, c.folder);
    EXPECT_EQ(CreateMessageFile(counted, request, listed), c.error) << c.what;
    EXPECT_LE(fs.creates, c.most_creates) << c.what;
    EXPECT_EQ(mem.fs.AllFiles().size(), c.refusing_disk ? 2u : 1u) << c.what;
    EXPECT_EQ(request.MessageFile, kNoHandle) << c.what;
  }
}

}  // namespace
}  // namespace fc
