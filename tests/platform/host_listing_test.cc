// The host's case-insensitive names: each directory is read at most once
// while nobody changes it, and read again once anybody did.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/host/file_system.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

// Counts the times each watched directory is opened for reading its
// entries (an open and a close apart, so that the kernel does not fold
// two opens into one event).
class DirectoryOpens {
 public:
  DirectoryOpens() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  ~DirectoryOpens() { close(fd_); }
  void Watch(const std::string& dir) {
    watches_[inotify_add_watch(fd_, dir.c_str(), IN_OPEN | IN_CLOSE_NOWRITE | IN_ONLYDIR)] = dir;
  }
  // Opens of each watched directory since the last call.
  std::map<std::string, int> Take() {
    std::map<std::string, int> opens;
    alignas(struct inotify_event) char buffer[64 * 1024];
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + n;) {
        auto* e = reinterpret_cast<struct inotify_event*>(at);
        if ((e->mask & IN_OPEN) && (e->mask & IN_ISDIR) && e->len == 0) ++opens[watches_[e->wd]];
        at += sizeof(struct inotify_event) + e->len;
      }
    }
    return opens;
  }

 private:
  int fd_;
  std::map<int, std::string> watches_;
};

// A directory changed a second ago, as the drives of a running system
// are: a listing read now is kept (one read in the tick of the last
// change is not, since a change later in that tick leaves the times).
void MakeOld(const std::string& dir) {
  struct timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 1;
  times[1] = times[0];
  ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
}

class HostListings : public ::testing::Test {
 protected:
  // A fax tree in lower case, as Linux tools often write one.
  HostListings() {
    testing::WriteHostFile(tmp_ / "d/zfax/zfax.cfg", "cfg");
    testing::WriteHostFile(tmp_ / "d/zfax/infax/fax00012.fax", "fax");
    mkdir((tmp_ / "d/zfax/temp").c_str(), 0755);
    for (const char* dir : {"d", "d/zfax", "d/zfax/infax", "d/zfax/temp"}) {
      MakeOld(tmp_ / dir);
      opens_.Watch(tmp_ / dir);
    }
  }
  DosError OpenAndClose(const char* path) {
    FileHandle h = kNoHandle;
    DosError e = fs_.Open(path, dos::kModeReadDenyNone, &h);
    if (e == dos::kOk) fs_.Close(h);
    return e;
  }

  testing::TempDir tmp_;
  DirectoryOpens opens_;
  HostFileSystem fs_{ParseDriveMap("D=" + tmp_.path() + "/d", "/"), "/"};
};

TEST_F(HostListings, EachDirectoryIsReadOnceWhileNobodyChangesIt) {
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(OpenAndClose("D:\\ZFAX\\ZFAX.CFG"), dos::kOk);
    EXPECT_EQ(OpenAndClose("D:\\ZFAX\\INFAX\\FAX00012.FAX"), dos::kOk);
    EXPECT_EQ(OpenAndClose("D:\\ZFAX\\INFAX\\FAX00013.FAX"), dos::kFileNotFound);
    DirEntry entry;
    EXPECT_EQ(fs_.Search("D:\\ZFAX\\INFAX\\FAX00012.FAX", dos::kAttrArchive)->Next(&entry), dos::kOk);
    EXPECT_EQ(entry.name, "fax00012.fax");
  }
  std::map<std::string, int> opens = opens_.Take();
  for (const char* dir : {"d", "d/zfax", "d/zfax/infax"}) EXPECT_EQ(opens[tmp_ / dir], 1) << dir;
  EXPECT_EQ(opens[tmp_ / "d/zfax/temp"], 0);
}

// Another program changes a directory while the run waits: a name it
// made, renamed or removed is seen at the next lookup.
TEST_F(HostListings, ANameAnotherProgramMadeOrTookAwayIsSeenAtTheNextLookup) {
  EXPECT_EQ(OpenAndClose("D:\\ZFAX\\TEMP\\ZF3.TMP"), dos::kFileNotFound);
  testing::WriteHostFile(tmp_ / "d/zfax/temp/zf3.tmp", "made by another task");
  EXPECT_EQ(OpenAndClose("D:\\ZFAX\\TEMP\\ZF3.TMP"), dos::kOk);
  DirEntry entry;
  EXPECT_EQ(fs_.Search("D:\\ZFAX\\TEMP\\ZF3.TMP", dos::kAttrArchive)->Next(&entry), dos::kOk);
  ASSERT_EQ(rename((tmp_ / "d/zfax/temp/zf3.tmp").c_str(), (tmp_ / "d/zfax/temp/Zf3.tmp").c_str()), 0);
  EXPECT_EQ(OpenAndClose("D:\\ZFAX\\TEMP\\ZF3.TMP"), dos::kOk);
  ASSERT_EQ(unlink((tmp_ / "d/zfax/temp/Zf3.tmp").c_str()), 0);
  EXPECT_EQ(OpenAndClose("D:\\ZFAX\\TEMP\\ZF3.TMP"), dos::kFileNotFound);
  EXPECT_EQ(fs_.Search("D:\\ZFAX\\TEMP\\ZF3.TMP", dos::kAttrArchive)->Next(&entry), dos::kNoMoreFiles);
}

// The run's own creates, renames and deletes are seen at once, however
// quickly the lookups follow them.
TEST_F(HostListings, TheRunsOwnChangesAreSeenAtOnce) {
  FileHandle h = kNoHandle;
  EXPECT_EQ(OpenAndClose("D:\\ZFAX\\TEMP\\18.TMP"), dos::kFileNotFound);
  ASSERT_EQ(fs_.CreateNew("D:\\ZFAX\\TEMP\\18.tmp", dos::kModeCreate, &h), dos::kOk);
  fs_.Close(h);
  EXPECT_EQ(OpenAndClose("D:\\ZFAX\\TEMP\\18.TMP"), dos::kOk);
  ASSERT_EQ(fs_.Rename("D:\\ZFAX\\TEMP\\18.TMP", "D:\\ZFAX\\TEMP\\18.msg"), dos::kOk);
  EXPECT_EQ(OpenAndClose("D:\\ZFAX\\TEMP\\18.TMP"), dos::kFileNotFound);
  EXPECT_EQ(OpenAndClose("D:\\ZFAX\\TEMP\\18.MSG"), dos::kOk);
  EXPECT_EQ(fs_.CreateNew("D:\\ZFAX\\TEMP\\18.MSG", dos::kModeCreate, &h), dos::kFileExists);
  ASSERT_EQ(fs_.Delete("D:\\ZFAX\\TEMP\\18.MSG"), dos::kOk);
  EXPECT_EQ(OpenAndClose("D:\\ZFAX\\TEMP\\18.MSG"), dos::kFileNotFound);
  EXPECT_TRUE(std::filesystem::is_empty(tmp_ / "d/zfax/temp"));
}

// The run changes a directory whose listing it holds, and another program
// changes it too, just before or just after: the run's own change is no
// reason to take the listing for true, however close in time the other
// change came.
struct ChangeOnBothSides {
  const char* name;
  bool other_first;             // the other program's change comes before the run's own
  const char* other_makes;      // a name the other program makes, or nullptr
  const char* other_removes;    // a name the other program takes away, or nullptr
  enum Own { kCreate, kRename, kDelete } own;  // makes 18.TMP, renames 17.TMP to 18.MSG, deletes GONE.TMP
};

void PrintTo(const ChangeOnBothSides& c, std::ostream* os) { *os << c.name; }

class OwnAndOtherChanges : public HostListings, public ::testing::WithParamInterface<ChangeOnBothSides> {};

TEST_P(OwnAndOtherChanges, LeaveNoStaleListing) {
  const ChangeOnBothSides& c = GetParam();
  const std::string temp = tmp_ / "d/zfax/temp";
  testing::WriteHostFile(temp + "/old.tmp", "there before the run");
  testing::WriteHostFile(temp + "/17.TMP", "the run's work file");
  testing::WriteHostFile(temp + "/GONE.TMP", "the run's report");
  MakeOld(temp);
  // The listing is read (no name as spelled) and kept.
  EXPECT_EQ(OpenAndClose("D:\\ZFAX\\TEMP\\OLD.TMP"), dos::kOk);
  auto other = [&] {
    if (c.other_makes) testing::WriteHostFile(temp + "/" + c.other_makes, "another program's");
    if (c.other_removes) {
      ASSERT_EQ(unlink((temp + "/" + c.other_removes).c_str()), 0);
    }
  };
  if (c.other_first) {
    other();
  }
  // A name spelled as it is needs no listing: nothing looks at the
  // directory between the other program's change and the run's delete.
  if (c.own == ChangeOnBothSides::kDelete) {
    ASSERT_EQ(fs_.Delete("D:\\ZFAX\\TEMP\\GONE.TMP"), dos::kOk);
  } else if (c.own == ChangeOnBothSides::kRename) {
    ASSERT_EQ(fs_.Rename("D:\\ZFAX\\TEMP\\17.TMP", "D:\\ZFAX\\TEMP\\18.MSG"), dos::kOk);
  } else {
    FileHandle h = kNoHandle;
    ASSERT_EQ(fs_.CreateNew("D:\\ZFAX\\TEMP\\18.TMP", dos::kModeCreate, &h), dos::kOk);
    fs_.Close(h);
  }
  if (!c.other_first) {
    other();
  }
  if (c.other_makes) {
    DirEntry entry;
    std::string upper = AsciiUpper(c.other_makes);
    EXPECT_EQ(fs_.Search("D:\\ZFAX\\TEMP\\" + upper, dos::kAttrArchive)->Next(&entry), dos::kOk) << upper;
    EXPECT_EQ(entry.name, c.other_makes);
    EXPECT_EQ(OpenAndClose(("D:\\ZFAX\\TEMP\\" + upper).c_str()), dos::kOk) << upper;
  }
  if (c.other_removes) {
    EXPECT_EQ(OpenAndClose("D:\\ZFAX\\TEMP\\OLD.TMP"), dos::kFileNotFound);
  }
  // The run's own change is in the listing either way.
  switch (c.own) {
    case ChangeOnBothSides::kCreate:
      EXPECT_EQ(OpenAndClose("D:\\ZFAX\\TEMP\\18.tmp"), dos::kOk);
      break;
    case ChangeOnBothSides::kRename:
      EXPECT_EQ(OpenAndClose("D:\\ZFAX\\TEMP\\18.msg"), dos::kOk);
      EXPECT_EQ(OpenAndClose("D:\\ZFAX\\TEMP\\17.tmp"), dos::kFileNotFound);
      break;
    case ChangeOnBothSides::kDelete:
      EXPECT_EQ(OpenAndClose("D:\\ZFAX\\TEMP\\gone.tmp"), dos::kFileNotFound);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    HostListings, OwnAndOtherChanges,
    ::testing::Values(ChangeOnBothSides{"MadeBeforeTheRunsCreate", true, "zf3.tmp", nullptr, ChangeOnBothSides::kCreate},
                      ChangeOnBothSides{"MadeAfterTheRunsCreate", false, "zf3.tmp", nullptr, ChangeOnBothSides::kCreate},
                      ChangeOnBothSides{"RemovedBeforeTheRunsCreate", true, nullptr, "old.tmp", ChangeOnBothSides::kCreate},
                      ChangeOnBothSides{"RemovedAfterTheRunsCreate", false, nullptr, "old.tmp", ChangeOnBothSides::kCreate},
                      ChangeOnBothSides{"MadeBeforeTheRunsRename", true, "zf3.tmp", nullptr, ChangeOnBothSides::kRename},
                      ChangeOnBothSides{"MadeAfterTheRunsRename", false, "zf3.tmp", nullptr, ChangeOnBothSides::kRename},
                      ChangeOnBothSides{"MadeBeforeTheRunsDelete", true, "zf3.tmp", nullptr, ChangeOnBothSides::kDelete},
                      ChangeOnBothSides{"MadeAfterTheRunsDelete", false, "zf3.tmp", nullptr, ChangeOnBothSides::kDelete},
                      ChangeOnBothSides{"RemovedBeforeTheRunsDelete", true, nullptr, "old.tmp", ChangeOnBothSides::kDelete}),
    [](const ::testing::TestParamInfo<ChangeOnBothSides>& info) { return std::string(info.param.name); });

// On a local file system the run's own changes are written into the
// listing it holds: a folder it keeps changing is still read once.
TEST_F(HostListings, TheRunsOwnChangesNeedNoSecondRead) {
  struct statfs fs;
  ASSERT_EQ(statfs(tmp_.path().c_str(), &fs), 0);
  const auto type = static_cast<unsigned long>(fs.f_type);
  if (type != 0xEF53 && type != 0x01021994 && type != 0x58465342 && type != 0x9123683E)
    GTEST_SKIP() << "the temporary folder is on a file system the run does not watch (type " << std::hex << type << ")";
  // Only a large directory is watched; a small one is read again instead.
  for (int n = 0; n < 2000; ++n) {
    testing::WriteHostFile(tmp_ / ("d/zfax/temp/fill" + std::to_string(n) + ".fax"), "");
  }
  EXPECT_EQ(OpenAndClose("D:\\ZFAX\\TEMP\\ZF3.TMP"), dos::kFileNotFound);
  for (int n = 18; n < 22; ++n) {
    const std::string work = "D:\\ZFAX\\TEMP\\" + std::to_string(n) + ".TMP";
    const std::string message = "D:\\ZFAX\\TEMP\\" + std::to_string(n) + ".MSG";
    FileHandle h = kNoHandle;
    ASSERT_EQ(fs_.CreateNew(work, dos::kModeCreate, &h), dos::kOk);
    fs_.Close(h);
    DirEntry entry;
    EXPECT_EQ(fs_.Search(message, dos::kAttrAny)->Next(&entry), dos::kNoMoreFiles);
    ASSERT_EQ(fs_.Rename(work, message), dos::kOk);
    EXPECT_EQ(OpenAndClose(message.c_str()), dos::kOk);
    EXPECT_EQ(OpenAndClose(work.c_str()), dos::kFileNotFound);
  }
  ASSERT_EQ(fs_.Delete("D:\\ZFAX\\TEMP\\18.MSG"), dos::kOk);
  EXPECT_EQ(OpenAndClose("D:\\ZFAX\\TEMP\\18.MSG"), dos::kFileNotFound);
  EXPECT_EQ(opens_.Take()[tmp_ / "d/zfax/temp"], 1);
}

}  // namespace
}  // namespace fc
