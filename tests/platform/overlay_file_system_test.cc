// The dry run's overlay over the in-memory file system: every change stays
// in the overlay, the run sees its own changes, the file system underneath
// still decides sharing, permissions and missing paths, and the list of
// changes says what a run would have written. It holds only what the run
// changed: the rest of a large file stays on the disk underneath.
#include "platform/overlay/file_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>

#include "platform/forwarding_file_system.h"
#include "platform/memory/file_system.h"
#include "testing/memory_decorator.h"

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

// A failure that the files underneath give keeps the host's words for it
// through the overlay, named as the run asked; one that the overlay gives
// itself (a file the run deleted) has none.
TEST(OverlayOverAHost, AFailureUnderneathKeepsTheHostsWordsAndTheOverlaysOwnHasNone) {
  MemoryFileSystem mem;
  mem.AddFile("C:\\FD\\RO.DAT", "keep", dos::kAttrReadOnly);
  mem.AddFile("C:\\FD\\GONE.DAT", "gone");
  testing::HostNamingFileSystem host(mem);
  host.reason = "permission denied";
  OverlayFileSystem overlay(host);
  FileHandle h = kNoHandle;
  FileStatus refused = overlay.Open("C:\\Fd\\Ro.Dat", dos::kModeReadWriteDenyWrite, &h);
  EXPECT_EQ(refused, dos::kAccessDenied);
  EXPECT_EQ(refused.op(), FileOp::kOpen);
  EXPECT_EQ(std::string(refused.path()), "C:\\Fd\\Ro.Dat");
  EXPECT_EQ(std::string(refused.host_detail()), "permission denied");
  ASSERT_EQ(overlay.Delete("C:\\FD\\GONE.DAT"), dos::kOk);
  FileStatus gone = overlay.Open("C:\\FD\\GONE.DAT", dos::kModeReadDenyNone, &h);
  EXPECT_EQ(gone, dos::kFileNotFound);
  EXPECT_EQ(std::string(gone.path()), "C:\\FD\\GONE.DAT");
  EXPECT_EQ(std::string(gone.host_detail()), "");
}

TEST_F(Overlay, SharingModesMeetTheOpensOfOthersUnderneathBothWays) {
  // Another task holds the history: the dry run meets the refusal a run
  // would meet, and waits as the run would.
  base.Hold("C:\\FD\\INBOUND.HIS", 1);
  FileHandle h = kNoHandle;
  EXPECT_EQ(overlay.Open("C:\\FD\\INBOUND.HIS", dos::kModeReadWriteDenyWrite, &h), dos::kSharingViolation);
  ASSERT_EQ(overlay.Open("C:\\FD\\INBOUND.HIS", dos::kModeReadWriteDenyWrite, &h), dos::kOk);
  // While the dry run holds it, another task's writing open still goes
  // through: a dry run denies nobody, however long it keeps the file
  // (waiting for another one, say), so a real run never waits for it.
  FileHandle other = kNoHandle;
  ASSERT_EQ(base.Open("C:\\FD\\INBOUND.HIS", dos::kModeReadWriteDenyWrite, &other), dos::kOk);
  base.Close(other);
  Write(h, "XY");
  ASSERT_EQ(base.Open("C:\\FD\\INBOUND.HIS", dos::kModeReadWriteDenyWrite, &other), dos::kOk);
  base.Close(other);
  FileHandle report = kNoHandle;
  ASSERT_EQ(overlay.Create("C:\\FD\\LASTCALL.FD", dos::kAccessReadWrite | dos::kShareDenyWrite, &report),
            dos::kOk);
  ASSERT_EQ(base.Open("C:\\FD\\LASTCALL.FD", dos::kModeReadWriteDenyWrite, &other), dos::kOk);
  base.Close(other);
  overlay.Close(report);
  overlay.Close(h);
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

// Passes every call on and counts the bytes read underneath.
class CountingFileSystem : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  int64_t bytes_read = 0;

  DosError DoRead(FileHandle h, void* b, size_t n, size_t* got) override {
    DosError rc = base_.Read(h, b, n, got);
    bytes_read += static_cast<int64_t>(*got);
    return rc;
  }
};

// The same writes, seeks, truncations and reads, in the overlay and on a
// disk of its own that takes them for real: every read and size agrees,
// across the ranges the run wrote, the bytes underneath and the holes.
TEST_F(Overlay, ReadsAsTheDiskWouldAfterAnyMixOfWritesSeeksAndTruncations) {
  std::string original(3000, '\0');
  std::mt19937 random(18);
  for (char& c : original) c = static_cast<char>('a' + random() % 26);
  for (bool created : {false, true}) {
    SCOPED_TRACE(created ? "a new file" : "a file underneath");
    MemoryFileSystem under;
    under.AddFile("C:\\FD\\DATA.DAT", original);
    MemoryFileSystem disk;
    disk.AddFile("C:\\FD\\DATA.DAT", original);
    OverlayFileSystem dry(under);
    FileHandle o = kNoHandle, d = kNoHandle;
    if (created) {
      ASSERT_EQ(dry.Create("C:\\FD\\DATA.DAT", dos::kModeCreate, &o), dos::kOk);
      ASSERT_EQ(disk.Create("C:\\FD\\DATA.DAT", dos::kModeCreate, &d), dos::kOk);
    } else {
      ASSERT_EQ(dry.Open("C:\\FD\\DATA.DAT", dos::kModeReadWriteDenyWrite, &o), dos::kOk);
      ASSERT_EQ(disk.Open("C:\\FD\\DATA.DAT", dos::kModeReadWriteDenyWrite, &d), dos::kOk);
    }
    for (int step = 0; step < 2000; ++step) {
      SCOPED_TRACE(step);
      int64_t pos = random() % 3600;
      ASSERT_EQ(dry.Seek(o, pos), dos::kOk);
      ASSERT_EQ(disk.Seek(d, pos), dos::kOk);
      size_t n = 1 + random() % 300, a = 0, b = 0;  // a write of 0 bytes differs between the disks
      switch (random() % 8) {
        case 0: {
          // Behind the end the in-memory disk leaves the file as it is.
          int64_t size = 0;
          ASSERT_EQ(disk.Size(d, &size), dos::kOk);
          ASSERT_EQ(dry.Seek(o, std::min(pos, size)), dos::kOk);
          ASSERT_EQ(disk.Seek(d, std::min(pos, size)), dos::kOk);
          ASSERT_EQ(dry.Truncate(o), dos::kOk);
          ASSERT_EQ(disk.Truncate(d), dos::kOk);
          break;
        }
        case 1:
        case 2:
        case 3: {
          // In two pieces, the second written on where the first ended.
          std::string bytes(n, static_cast<char>('A' + step % 26));
          bytes.back() = '.';
          size_t first = n / 2;
          ASSERT_EQ(dry.Write(o, bytes.data(), first, &a), dos::kOk);
          ASSERT_EQ(dry.Write(o, bytes.data() + first, n - first, &a), dos::kOk);
          ASSERT_EQ(disk.Write(d, bytes.data(), n, &b), dos::kOk);
          break;
        }
        default: {
          std::string x(n, '?'), y(n, '!');
          ASSERT_EQ(dry.Read(o, x.data(), n, &a), dos::kOk);
          ASSERT_EQ(disk.Read(d, y.data(), n, &b), dos::kOk);
          ASSERT_EQ(a, b);
          ASSERT_EQ(x.substr(0, a), y.substr(0, b));
        }
      }
      int64_t x = 0, y = 0;
      ASSERT_EQ(dry.Size(o, &x), dos::kOk);
      ASSERT_EQ(disk.Size(d, &y), dos::kOk);
      ASSERT_EQ(x, y);
    }
    dry.Close(o);
    disk.Close(d);
    EXPECT_EQ(under.FileBytes("C:\\FD\\DATA.DAT"), original) << "the overlay wrote underneath";
    std::vector<FileChange> changes = dry.Changes();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].before, original);
    EXPECT_EQ(changes[0].after, disk.FileBytes("C:\\FD\\DATA.DAT"));
  }
}

// A history of 48 MiB: the run reads its start, appends a record, renames
// a work file of the same size and deletes another; the overlay reads only
// what the run reads and tells each file by the part around its change.
TEST_F(Overlay, ALargeFileStaysOnTheDiskAndIsToldByThePartTheRunChanged) {
  constexpr int64_t kBig = int64_t{48} << 20;
  std::string big(static_cast<size_t>(kBig), 'h');
  for (int64_t at = 0; at < kBig; at += 4096) big[static_cast<size_t>(at)] = static_cast<char>('0' + at / 4096 % 10);
  base.AddFile("C:\\FD\\INB.HIS", big);
  base.AddFile("C:\\FD\\NETMAIL\\40.TMP", big);
  base.AddFile("C:\\FD\\OLD.DAT", big);
  CountingFileSystem counting(base);
  OverlayFileSystem dry(counting);
  FileHandle h = kNoHandle;
  ASSERT_EQ(dry.Open("C:\\FD\\INB.HIS", dos::kModeReadWriteDenyWrite, &h), dos::kOk);
  char head[245];
  size_t got = 0;
  ASSERT_EQ(dry.Read(h, head, sizeof head, &got), dos::kOk);
  ASSERT_EQ(std::string(head, got), big.substr(0, sizeof head));
  ASSERT_EQ(dry.Seek(h, kBig), dos::kOk);
  std::string record(102, 'R');
  size_t put = 0;
  ASSERT_EQ(dry.Write(h, record.data(), record.size(), &put), dos::kOk);
  dry.Close(h);
  ASSERT_EQ(dry.Rename("C:\\FD\\NETMAIL\\40.TMP", "C:\\FD\\NETMAIL\\40.MSG"), dos::kOk);
  ASSERT_EQ(dry.Delete("C:\\FD\\OLD.DAT"), dos::kOk);
  EXPECT_LT(counting.bytes_read, 4096) << "read underneath during the run";

  std::vector<FileChange> changes = dry.Changes();
  ASSERT_EQ(changes.size(), 4u);
  int64_t held = 0;
  for (const FileChange& c : changes) {
    SCOPED_TRACE(c.path);
    held += static_cast<int64_t>(c.before.size() + c.after.size() + c.last_contents.size());
    size_t from = static_cast<size_t>(c.from);
    if (c.existed) {
      EXPECT_EQ(c.before, big.substr(from, c.before.size()));
    }
    if (c.path == "C:\\FD\\INB.HIS") {
      EXPECT_EQ(c.BeforeSize(), kBig);
      EXPECT_EQ(c.AfterSize(), kBig + 102);
      EXPECT_GT(c.from, 0);
      EXPECT_EQ(c.after, big.substr(from) + record);
    } else if (c.path == "C:\\FD\\NETMAIL\\40.MSG") {
      EXPECT_EQ(c.AfterSize(), kBig);
      EXPECT_EQ(c.after, big.substr(from, c.after.size()));
    } else {
      EXPECT_FALSE(c.exists);
      EXPECT_EQ(c.AfterSize(), 0);
      EXPECT_EQ(c.last_contents, big.substr(from, c.last_contents.size()));
    }
  }
  EXPECT_LT(held, int64_t{8} << 20) << "bytes the changes hold";
  EXPECT_LT(counting.bytes_read, int64_t{16} << 20) << "read underneath for the changes";
}

}  // namespace
}  // namespace fc
