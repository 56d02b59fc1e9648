// The dry run's overlay over the in-memory file system: every change stays
// in the overlay, the run sees its own changes, the file system underneath
// still decides sharing, permissions and missing paths, and the list of
// changes says what a run would have written.
#include "platform/overlay_file_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "platform/memory_file_system.h"

namespace fc {
namespace {

struct Overlay : ::testing::Test {
  Overlay() {
    base.AddDrive('D');
    base.AddFile("C:\\FD\\INBOUND.HIS", "0123456789");
    base.AddFile("C:\\FD\\LASTCALL.FD", "lastcall");
    base.AddFile("C:\\FD\\NETMAIL\\17.MSG", "seventeen");
    base.AddFile("C:\\FD\\NETMAIL\\2.MSG", "two");
    base.AddFile("D:\\ZFAX\\ZFAXIN.LOG", "log");
    base.AddDir("D:\\ZFAX\\TEMP");
  }

  std::string Read(FileSystem& fs, const Text& path) {
    FileHandle h = kNoHandle;
    if (fs.Open(path, dos::kModeReadDenyNone, &h) != dos::kOk) return "<none>";
    std::string out(256, '\0');
    size_t got = 0;
    fs.Read(h, out.data(), out.size(), &got);
    fs.Close(h);
    out.resize(got);
    return out;
  }
  void Write(FileHandle h, const std::string& bytes) {
    size_t put = 0;
    ASSERT_EQ(overlay.Write(h, bytes.data(), bytes.size(), &put), dos::kOk);
    ASSERT_EQ(put, bytes.size());
  }
  std::set<std::string> Found(const Text& pattern, uint8_t mask = dos::kAttrArchive) {
    std::set<std::string> names;
    auto search = overlay.Search(pattern, mask);
    DirEntry e;
    while (search->Next(&e) == dos::kOk) names.insert(e.name + ":" + std::to_string(e.size));
    return names;
  }
  // The whole base, so that a test can say it is as it was.
  std::map<Text, std::string> BaseFiles() { return base.AllFiles(); }

  MemoryFileSystem base;
  OverlayFileSystem overlay{base};
};

// What the program does in a run: appends to the history, rewrites the
// last caller, writes the report and deletes it, writes a netmail under a
// work name and renames it.
void DoARun(Overlay& t) {
  OverlayFileSystem& fs = t.overlay;
  FileHandle h = kNoHandle;
  ASSERT_EQ(fs.Create("D:\\ZFAX\\TEMP\\ZF.TMP", dos::kModeCreate, &h), dos::kOk);
  t.Write(h, "report\r\n");
  ASSERT_EQ(fs.Close(h), dos::kOk);
  ASSERT_EQ(fs.Open("C:\\FD\\INBOUND.HIS", dos::kModeReadWriteDenyWrite, &h), dos::kOk);
  ASSERT_EQ(fs.Seek(h, 10), dos::kOk);
  t.Write(h, "AB");
  ASSERT_EQ(fs.Close(h), dos::kOk);
  ASSERT_EQ(fs.Open("c:\\fd\\lastcall.fd", dos::kModeReadWriteDenyWrite, &h), dos::kOk);
  t.Write(h, "LAST");
  ASSERT_EQ(fs.Close(h), dos::kOk);
  ASSERT_EQ(fs.CreateNew("C:\\FD\\NETMAIL\\18.TMP", dos::kModeCreate, &h), dos::kOk);
  t.Write(h, "message");
  ASSERT_EQ(fs.Close(h), dos::kOk);
  ASSERT_EQ(fs.Rename("C:\\FD\\NETMAIL\\18.TMP", "C:\\FD\\NETMAIL\\18.MSG"), dos::kOk);
  ASSERT_EQ(fs.Delete("D:\\ZFAX\\TEMP\\ZF.TMP"), dos::kOk);
}

TEST_F(Overlay, EveryChangeStaysInTheOverlayWhileTheRunSeesItsOwnChanges) {
  auto before = BaseFiles();
  DoARun(*this);
  EXPECT_EQ(BaseFiles(), before);
  EXPECT_EQ(Read(overlay, "C:\\FD\\INBOUND.HIS"), "0123456789AB");
  EXPECT_EQ(Read(overlay, "C:\\FD\\LASTCALL.FD"), "LASTcall");
  EXPECT_EQ(Read(overlay, "C:\\FD\\NETMAIL\\18.MSG"), "message");
  EXPECT_EQ(Read(overlay, "C:\\FD\\NETMAIL\\18.TMP"), "<none>");
  EXPECT_EQ(Read(overlay, "D:\\ZFAX\\TEMP\\ZF.TMP"), "<none>");
  EXPECT_EQ(Found("C:\\FD\\NETMAIL\\*.MSG"), (std::set<std::string>{"17.MSG:9", "2.MSG:3", "18.MSG:7"}));
  EXPECT_EQ(Found("C:\\FD\\*.*"), (std::set<std::string>{"INBOUND.HIS:12", "LASTCALL.FD:8"}));
  EXPECT_EQ(Found("D:\\ZFAX\\TEMP\\*.*"), std::set<std::string>{});
}

TEST_F(Overlay, TheChangesSayWhatTheRunWouldHaveWritten) {
  FileHandle h = kNoHandle;
  ASSERT_EQ(overlay.Open("D:\\ZFAX\\ZFAXIN.LOG", dos::kModeReadDenyNone, &h), dos::kOk);  // only read
  overlay.Close(h);
  ASSERT_EQ(overlay.Open("C:\\FD\\NETMAIL\\2.MSG", dos::kModeReadWriteDenyWrite, &h), dos::kOk);
  Write(h, "two");  // written back as it was
  overlay.Close(h);
  DoARun(*this);
  ASSERT_EQ(overlay.Delete("C:\\FD\\NETMAIL\\17.MSG"), dos::kOk);

  struct Expected {
    Text path;
    bool existed, exists;
    std::string before, after, last_contents;
    Text renamed_to;
  };
  const Expected expected[] = {
      {"D:\\ZFAX\\TEMP\\ZF.TMP", false, false, "", "", "report\r\n", ""},
      {"C:\\FD\\INBOUND.HIS", true, true, "0123456789", "0123456789AB", "", ""},
      {"C:\\FD\\LASTCALL.FD", true, true, "lastcall", "LASTcall", "", ""},  // as FullPath spells it
      {"C:\\FD\\NETMAIL\\18.TMP", false, false, "", "", "message", "C:\\FD\\NETMAIL\\18.MSG"},
      {"C:\\FD\\NETMAIL\\18.MSG", false, true, "", "message", "", ""},
      {"C:\\FD\\NETMAIL\\17.MSG", true, false, "seventeen", "", "seventeen", ""},
  };
  std::vector<FileChange> changes = overlay.Changes();
  ASSERT_EQ(changes.size(), std::size(expected));
  for (size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(expected[i].path);
    EXPECT_EQ(changes[i].path, expected[i].path);
    EXPECT_EQ(changes[i].existed, expected[i].existed);
    EXPECT_EQ(changes[i].exists, expected[i].exists);
    EXPECT_EQ(changes[i].before, expected[i].before);
    EXPECT_EQ(changes[i].after, expected[i].after);
    EXPECT_EQ(changes[i].last_contents, expected[i].last_contents);
    EXPECT_EQ(changes[i].renamed_to, expected[i].renamed_to);
  }
}

TEST_F(Overlay, TheFileSystemUnderneathStillDecides) {
  base.AddFile("C:\\FD\\RO.DAT", "keep", dos::kAttrReadOnly);
  base.AddFile("C:\\FD\\NETMAIL\\19.MSG", "hidden", dos::kAttrHidden);
  base.AddFile("D:\\OTHER.DAT", "other drive");
  FileHandle h = kNoHandle;
  struct Case {
    const char* what;
    std::function<DosError()> op;
    DosError expected;
  };
  const Case cases[] = {
      {"open of a missing file", [&] { return overlay.Open("C:\\FD\\NONE.DAT", 64, &h); }, dos::kFileNotFound},
      {"open in a missing directory", [&] { return overlay.Open("C:\\NONE\\X.DAT", 64, &h); }, dos::kPathNotFound},
      {"create in a missing directory", [&] { return overlay.Create("C:\\NONE\\X.DAT", dos::kModeCreate, &h); },
       dos::kPathNotFound},
      {"create-new in a missing directory", [&] { return overlay.CreateNew("C:\\NONE\\X.DAT", dos::kModeCreate, &h); },
       dos::kPathNotFound},
      {"open of a directory", [&] { return overlay.Open("C:\\FD", 64, &h); }, dos::kAccessDenied},
      {"writing open of a read-only file", [&] { return overlay.Open("C:\\FD\\RO.DAT", 34, &h); }, dos::kAccessDenied},
      {"create over a read-only file", [&] { return overlay.Create("C:\\FD\\RO.DAT", dos::kModeCreate, &h); },
       dos::kAccessDenied},
      {"delete of a read-only file", [&] { return overlay.Delete("C:\\FD\\RO.DAT"); }, dos::kAccessDenied},
      {"delete of a missing file", [&] { return overlay.Delete("C:\\FD\\NONE.DAT"); }, dos::kFileNotFound},
      {"create-new over a hidden file", [&] { return overlay.CreateNew("C:\\FD\\NETMAIL\\19.MSG", 2, &h); },
       dos::kFileExists},
      {"rename onto an existing file", [&] { return overlay.Rename("C:\\FD\\NETMAIL\\2.MSG", "C:\\FD\\NETMAIL\\17.msg"); },
       dos::kFileExists},
      {"rename into a missing directory", [&] { return overlay.Rename("C:\\FD\\NETMAIL\\2.MSG", "C:\\NONE\\2.MSG"); },
       dos::kPathNotFound},
      {"rename to another drive", [&] { return overlay.Rename("C:\\FD\\NETMAIL\\2.MSG", "D:\\2.MSG"); }, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h = kNoHandle;
    EXPECT_EQ(c.op(), c.expected);
    if (h != kNoHandle) overlay.Close(h);
  }
  EXPECT_TRUE(overlay.Changes().empty());
}

TEST_F(Overlay, SharingModesMeetTheOpensOfOthersUnderneathBothWays) {
  // Another task holds the history: the dry run meets the refusal a run
  // would meet, and waits as the run would.
  base.Hold("C:\\FD\\INBOUND.HIS", 1);
  FileHandle h = kNoHandle;
  EXPECT_EQ(overlay.Open("C:\\FD\\INBOUND.HIS", dos::kModeReadWriteDenyWrite, &h), dos::kSharingViolation);
  ASSERT_EQ(overlay.Open("C:\\FD\\INBOUND.HIS", dos::kModeReadWriteDenyWrite, &h), dos::kOk);
  // While the dry run holds it, another task's writing open is refused, as
  // during a run; once it closes, it is not.
  FileHandle other = kNoHandle;
  EXPECT_EQ(base.Open("C:\\FD\\INBOUND.HIS", dos::kModeReadWriteDenyWrite, &other), dos::kSharingViolation);
  Write(h, "XY");
  EXPECT_EQ(base.Open("C:\\FD\\INBOUND.HIS", dos::kModeReadWriteDenyWrite, &other), dos::kSharingViolation);
  overlay.Close(h);
  ASSERT_EQ(base.Open("C:\\FD\\INBOUND.HIS", dos::kModeReadWriteDenyWrite, &other), dos::kOk);
  base.Close(other);
  // A changed file is still the one underneath for the next open.
  base.Hold("C:\\FD\\INBOUND.HIS", 1);
  EXPECT_EQ(overlay.Create("C:\\FD\\INBOUND.HIS", dos::kModeCreate, &h), dos::kSharingViolation);
  EXPECT_EQ(Read(overlay, "C:\\FD\\INBOUND.HIS"), "XY23456789");
}

TEST_F(Overlay, HandlesAnswerAsTheFileSystemsDo) {
  FileHandle h = kNoHandle;
  ASSERT_EQ(overlay.Open("C:\\FD\\LASTCALL.FD", dos::kModeReadDenyNone, &h), dos::kOk);
  size_t n = 0;
  EXPECT_EQ(overlay.Write(h, "x", 1, &n), dos::kAccessDenied);
  char buf[16];
  ASSERT_EQ(overlay.Seek(h, 100), dos::kOk);
  EXPECT_EQ(overlay.Read(h, buf, sizeof buf, &n), dos::kOk);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(overlay.Delete("C:\\FD\\LASTCALL.FD"), dos::kAccessDenied);  // open
  ASSERT_EQ(overlay.Close(h), dos::kOk);
  EXPECT_EQ(overlay.Read(h, buf, 1, &n), dos::kFileNotOpen);
  EXPECT_EQ(overlay.Close(h), dos::kFileNotOpen);
  EXPECT_EQ(overlay.Close(kNoHandle), dos::kFileNotOpen);
  ASSERT_EQ(overlay.Open("C:\\FD\\INBOUND.HIS", 2, &h), dos::kOk);
  ASSERT_EQ(overlay.Seek(h, 4), dos::kOk);
  ASSERT_EQ(overlay.Truncate(h), dos::kOk);
  int64_t size = 0;
  ASSERT_EQ(overlay.Size(h, &size), dos::kOk);
  EXPECT_EQ(size, 4);
  overlay.Close(h);
  EXPECT_EQ(Read(overlay, "C:\\FD\\INBOUND.HIS"), "0123");
  EXPECT_EQ(base.FileBytes("C:\\FD\\INBOUND.HIS"), "0123456789");
}

TEST_F(Overlay, ASearchPassesOverTheNamesItsCallerTurnsDownAndKnowsMissingDirectories) {
  FileHandle h = kNoHandle;
  ASSERT_EQ(overlay.CreateNew("C:\\FD\\NETMAIL\\20.MSG", dos::kModeCreate, &h), dos::kOk);
  overlay.Close(h);
  auto search = overlay.Search("C:\\FD\\NETMAIL\\*.MSG", dos::kAttrArchive);
  search->OnlyNames([](std::string_view name) { return name.size() == 6; });  // two digits
  std::set<std::string> names;
  DirEntry e;
  while (search->Next(&e) == dos::kOk) names.insert(e.name);
  EXPECT_EQ(names, (std::set<std::string>{"17.MSG", "20.MSG"}));
  EXPECT_EQ(overlay.Search("C:\\NONE\\*.*", dos::kAttrAny)->Next(&e), dos::kPathNotFound);
  EXPECT_EQ(overlay.Search("D:\\ZFAX\\TEMP\\*.*", dos::kAttrAny)->Next(&e), dos::kNoMoreFiles);
}

}  // namespace
}  // namespace fc
