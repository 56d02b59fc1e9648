// The file services' promises as test cases, one TEST_P each, against a
// World: a file system with the means to set it up behind its back. The
// contract suite runs them against the host and the in-memory file
// system; the DOS tests build them into a DOS program of their own and
// run them on DOS's file system inside DOSBox. So the cases use nothing
// but the file system, the standard library's headers and the test
// macros, and a World says "cannot" where its medium cannot.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/dos_terms.h"
#include "platform/file_system.h"

namespace fc::contract {

// Entries that are neither files nor directories.
enum class Special { kFifo, kDevice, kSocket };

// A file system with the means to set it up behind its back.
class World {
 public:
  virtual ~World() = default;
  virtual FileSystem& fs() = 0;
  // Paths as DOS texts on C: or D:, spelled as they are to be stored.
  virtual void AddDir(const std::string& path) = 0;
  virtual void AddFile(const std::string& path, const std::string& bytes) = 0;
  // False when the medium cannot be told so from here.
  virtual bool MakeReadOnly(const std::string& path) = 0;
  // Stores hidden, system and archive bits; false when the medium cannot
  // keep them.
  virtual bool SetDosAttributes(const std::string& path, uint8_t attrs) = 0;
  // Runs `body` where files cannot grow past `limit` bytes; its result.
  virtual int WithSizeLimit(int64_t limit, const std::function<int()>& body) = 0;
  // Puts a FIFO, device or socket at the path; false when this machine
  // cannot (a device needs root).
  virtual bool AddSpecial(const std::string& path, Special kind) = 0;
  // A symbolic link at the path to a file outside every drive, or to a
  // name there that does not exist; false when the medium has no links.
  virtual bool AddLinkOutside(const std::string& path) = 0;
  virtual bool AddDanglingLink(const std::string& path) = 0;
  // A file of `size` bytes (sparse); false when the medium cannot hold it.
  virtual bool AddHugeFile(const std::string& path, int64_t size) = 0;
  // Every name outside the drives with its bytes.
  virtual std::map<std::string, std::string> Outside() = 0;
  // A new file's name as the medium stores it: as spelled, or in upper
  // case on DOS.
  virtual std::string Stored(const std::string& name) { return name; }
};

inline constexpr const char* kOutsideBytes = "the host's own file";

using WorldFactory = std::function<std::unique_ptr<World>()>;

class FileSystemContract : public ::testing::TestWithParam<WorldFactory> {
 protected:
  void SetUp() override { world_ = GetParam()(); }
  FileSystem& fs() { return world_->fs(); }

  DosError OpenMode(const std::string& path, uint8_t mode, FileHandle* h = nullptr) {
    FileHandle local = kNoHandle;
    DosError e = fs().Open(path, mode, h ? h : &local);
    if (!h && e == dos::kOk) fs().Close(local);
    return e;
  }
  std::string ReadAll(const std::string& path) {
    FileHandle h;
    if (fs().Open(path, dos::kModeReadDenyNone, &h) != dos::kOk) return "<no open>";
    std::string out(4096, '\0');
    size_t got = 0;
    fs().Read(h, out.data(), out.size(), &got);
    fs().Close(h);
    out.resize(got);
    return out;
  }
  std::set<std::string> Found(const std::string& pattern, uint8_t mask) {
    std::set<std::string> names;
    auto search = fs().Search(pattern, mask);
    DirEntry e;
    while (search->Next(&e) == dos::kOk) names.insert(e.name);
    return names;
  }

  std::unique_ptr<World> world_;
};

TEST_P(FileSystemContract, ReadsWhatIsStoredAndWritesThroughAWritingHandle) {
  world_->AddFile("C:\\FD\\A.TXT", "hello");
  EXPECT_EQ(ReadAll("C:\\FD\\A.TXT"), "hello");
  FileHandle h;
  ASSERT_EQ(fs().Open("C:\\FD\\A.TXT", dos::kModeReadWriteDenyWrite, &h), dos::kOk);
  size_t put = 0;
  ASSERT_EQ(fs().Seek(h, 5), dos::kOk);
  EXPECT_EQ(fs().Write(h, " you", 4, &put), dos::kOk);
  EXPECT_EQ(put, 4u);
  int64_t size = 0;
  EXPECT_EQ(fs().Size(h, &size), dos::kOk);
  EXPECT_EQ(size, 9);
  EXPECT_EQ(fs().Flush(h), dos::kOk);
  EXPECT_EQ(fs().Close(h), dos::kOk);
  EXPECT_EQ(ReadAll("C:\\FD\\A.TXT"), "hello you");
}

TEST_P(FileSystemContract, HandlesRefuseTheAccessTheyWereNotOpenedFor) {
  world_->AddFile("C:\\A.TXT", "abc");
  FileHandle reader, writer;
  ASSERT_EQ(fs().Open("C:\\A.TXT", dos::kAccessRead | dos::kShareDenyNone, &reader), dos::kOk);
  ASSERT_EQ(fs().Open("C:\\A.TXT", dos::kAccessWrite | dos::kShareDenyNone, &writer), dos::kOk);
  char buf[4];
  size_t n = 0;
  EXPECT_EQ(fs().Write(reader, "x", 1, &n), dos::kAccessDenied);
  EXPECT_EQ(fs().Read(writer, buf, 3, &n), dos::kAccessDenied);
  fs().Close(reader);
  fs().Close(writer);
  EXPECT_EQ(fs().Close(reader), dos::kInvalidHandle);
  EXPECT_EQ(fs().Read(reader, buf, 1, &n), dos::kInvalidHandle);
}

TEST_P(FileSystemContract, OperationsOnNoOpenFileAreFileNotOpen) {
  char buf[4];
  size_t n = 0;
  int64_t size = 0;
  EXPECT_EQ(fs().Read(kNoHandle, buf, 1, &n), dos::kFileNotOpen);
  EXPECT_EQ(fs().Write(kNoHandle, "x", 1, &n), dos::kFileNotOpen);
  EXPECT_EQ(fs().Seek(kNoHandle, 0), dos::kFileNotOpen);
  EXPECT_EQ(fs().Size(kNoHandle, &size), dos::kFileNotOpen);
  EXPECT_EQ(fs().Flush(kNoHandle), dos::kFileNotOpen);
  EXPECT_EQ(fs().Close(kNoHandle), dos::kFileNotOpen);
}

struct SharingCase {
  const char* what;
  uint8_t first;   // mode of the open that is already there (0xFF: a Create)
  uint8_t second;
  DosError expected;
};

inline constexpr uint8_t kByCreate = 0xFF;

TEST_P(FileSystemContract, SharingModesCollideAsInDos) {
  const SharingCase cases[] = {
      {"read deny none twice", 64, 64, dos::kOk},
      {"two read/write deny write opens", 34, 34, dos::kSharingViolation},
      {"a reader beside deny write", 34, 64, dos::kOk},
      {"deny write beside a reader", 64, 34, dos::kOk},
      {"a reader beside deny all", 0x12, 64, dos::kSharingViolation},
      {"a reader beside deny read", 0x30, 64, dos::kSharingViolation},
      {"deny read beside a reader", 64, 0x30, dos::kSharingViolation},
      {"deny write beside a writer", 0x41, 0x20, dos::kSharingViolation},
      {"a writer beside deny write", 0x20, 0x41, dos::kSharingViolation},
      {"a writer beside deny read only", 0x30, 0x41, dos::kOk},
      {"deny all beside compatibility mode", 0x00, 0x12, dos::kSharingViolation},
      {"a reader beside compatibility read/write", 0x02, 64, dos::kOk},
      {"deny write beside a created file", kByCreate, 0x20, dos::kSharingViolation},
      {"a reader beside a created file", kByCreate, 64, dos::kOk},
  };
  world_->AddFile("C:\\SHARE.DAT", "data");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FileHandle first = kNoHandle;
    if (c.first == kByCreate)
      ASSERT_EQ(fs().Create("C:\\SHARE.DAT", dos::kModeCreate, &first), dos::kOk);
    else
      ASSERT_EQ(fs().Open("C:\\SHARE.DAT", c.first, &first), dos::kOk);
    EXPECT_EQ(OpenMode("C:\\SHARE.DAT", c.second), c.expected);
    fs().Close(first);
    EXPECT_EQ(OpenMode("C:\\SHARE.DAT", c.second), dos::kOk) << "after the first open was closed";
  }
}

TEST_P(FileSystemContract, MissingFilesDirectoriesAndDrivesGiveTheirCodes) {
  world_->AddDir("C:\\FD");
  FileHandle h;
  EXPECT_EQ(fs().Open("C:\\FD\\NONE.TXT", 64, &h), dos::kFileNotFound);
  EXPECT_EQ(h, kNoHandle);
  EXPECT_EQ(fs().Open("C:\\NODIR\\NONE.TXT", 64, &h), dos::kPathNotFound);
  EXPECT_EQ(fs().Open("Q:\\NONE.TXT", 64, &h), dos::kPathNotFound);
  EXPECT_EQ(fs().Create("C:\\NODIR\\NEW.TXT", dos::kModeCreate, &h), dos::kPathNotFound);
  EXPECT_EQ(fs().Delete("C:\\FD\\NONE.TXT"), dos::kFileNotFound);
  EXPECT_EQ(fs().Open("C:\\FD", 64, &h), dos::kAccessDenied);
}

TEST_P(FileSystemContract, ReadOnlyFilesRefuseWritingOpensCreateAndDelete) {
  world_->AddFile("C:\\RO.TXT", "keep");
  if (!world_->MakeReadOnly("C:\\RO.TXT")) GTEST_SKIP() << "no read-only file can be made here";
  FileHandle h;
  EXPECT_EQ(OpenMode("C:\\RO.TXT", 64), dos::kOk);
  EXPECT_EQ(fs().Open("C:\\RO.TXT", dos::kModeReadWriteDenyWrite, &h), dos::kAccessDenied);
  EXPECT_EQ(fs().Create("C:\\RO.TXT", dos::kModeCreate, &h), dos::kAccessDenied);
  EXPECT_EQ(fs().Delete("C:\\RO.TXT"), dos::kAccessDenied);
  EXPECT_EQ(ReadAll("C:\\RO.TXT"), "keep");
  DirEntry e;
  ASSERT_EQ(fs().Search("C:\\RO.TXT", dos::kAttrArchive)->Next(&e), dos::kOk);
  EXPECT_EQ(e.attributes & dos::kAttrReadOnly, dos::kAttrReadOnly);
}

TEST_P(FileSystemContract, CreateEmptiesAFileAndCreateNewRefusesAnExistingOne) {
  world_->AddFile("C:\\OLD.TXT", "old bytes");
  FileHandle h;
  ASSERT_EQ(fs().Create("C:\\OLD.TXT", dos::kModeCreate, &h), dos::kOk);
  fs().Close(h);
  EXPECT_EQ(ReadAll("C:\\OLD.TXT"), "");
  world_->AddFile("C:\\KEEP.TXT", "mine");
  EXPECT_EQ(fs().CreateNew("c:\\keep.txt", dos::kModeCreate, &h), dos::kFileExists);
  world_->AddDir("C:\\SUB");
  EXPECT_EQ(fs().CreateNew("C:\\SUB", dos::kModeCreate, &h), dos::kFileExists);
  EXPECT_EQ(ReadAll("C:\\KEEP.TXT"), "mine");
  ASSERT_EQ(fs().CreateNew("C:\\Fresh.Msg", dos::kModeCreate, &h), dos::kOk);
  size_t put;
  fs().Write(h, "new", 3, &put);
  fs().Close(h);
  EXPECT_EQ(Found("C:\\*.MSG", dos::kAttrAny), std::set<std::string>{world_->Stored("Fresh.Msg")});
}

TEST_P(FileSystemContract, RenameNeverReplacesAnExistingTarget) {
  world_->AddFile("C:\\NET\\1.MSG", "one");
  world_->AddFile("C:\\NET\\2.MSG", "two");
  EXPECT_EQ(fs().Rename("C:\\NET\\1.MSG", "C:\\NET\\2.msg"), dos::kFileExists);
  EXPECT_EQ(ReadAll("C:\\NET\\1.MSG"), "one");
  EXPECT_EQ(ReadAll("C:\\NET\\2.MSG"), "two");
  EXPECT_EQ(fs().Rename("C:\\NET\\1.MSG", "C:\\NET\\3.MSG"), dos::kOk);
  EXPECT_EQ(ReadAll("C:\\NET\\3.MSG"), "one");
  EXPECT_EQ(OpenMode("C:\\NET\\1.MSG", 64), dos::kFileNotFound);
  EXPECT_EQ(fs().Rename("C:\\NET\\1.MSG", "C:\\NET\\4.MSG"), dos::kFileNotFound);
  EXPECT_EQ(fs().Rename("C:\\NET\\3.MSG", "C:\\NONE\\3.MSG"), dos::kPathNotFound);
}

TEST_P(FileSystemContract, DeleteRemovesAFileButNotOneThatIsOpen) {
  world_->AddFile("C:\\TEMP\\ZF2.TMP", "report");
  FileHandle h;
  ASSERT_EQ(fs().Open("C:\\TEMP\\ZF2.TMP", 64, &h), dos::kOk);
  // Another open holds it: a sharing refusal, which ends when it lets go.
  EXPECT_EQ(fs().Delete("C:\\TEMP\\ZF2.TMP"), dos::kSharingViolation);
  fs().Close(h);
  EXPECT_EQ(fs().Delete("C:\\TEMP\\ZF2.TMP"), dos::kOk);
  EXPECT_EQ(OpenMode("C:\\TEMP\\ZF2.TMP", 64), dos::kFileNotFound);
}

TEST_P(FileSystemContract, NamesMatchWithoutRegardToCaseAndDotsAreResolved) {
  world_->AddFile("D:\\ZFAX\\INFAX\\FAX00012.FAX", "fax");
  EXPECT_EQ(ReadAll("D:\\Zfax\\Infax\\Fax00012.Fax"), "fax");
  EXPECT_EQ(ReadAll("d:/zfax/infax/fax00012.fax"), "fax");
  EXPECT_EQ(ReadAll("D:\\ZFAX\\TEMP\\..\\.\\INFAX\\FAX00012.FAX"), "fax");
  EXPECT_EQ(ReadAll("D:\\..\\..\\ZFAX\\INFAX\\FAX00012.FAX"), "fax");
  DirEntry e;
  ASSERT_EQ(fs().Search("D:\\zfax\\infax\\fax00012.fax", dos::kAttrArchive)->Next(&e), dos::kOk);
  EXPECT_EQ(e.name, "FAX00012.FAX");
  EXPECT_EQ(e.size, 3);
}

// "." and ".." are resolved before anything is named: a path that ends in
// one of them means the entry it resolves to, for a search and a create.
TEST_P(FileSystemContract, APathEndingInDotsMeansTheEntryItResolvesTo) {
  world_->AddDir("C:\\FD");
  world_->AddDir("C:\\FD\\NETMAIL");
  EXPECT_EQ(Found("C:\\FD\\NETMAIL\\..", dos::kAttrDirectory), std::set<std::string>{"FD"});
  EXPECT_EQ(Found("C:\\FD\\.", dos::kAttrDirectory), std::set<std::string>{"FD"});
  FileHandle h = kNoHandle;
  ASSERT_EQ(fs().Create("C:\\FD\\New.Txt\\X\\..", dos::kModeCreate, &h), dos::kOk);
  fs().Close(h);
  EXPECT_EQ(Found("C:\\FD\\*.*", dos::kAttrArchive), std::set<std::string>{world_->Stored("New.Txt")});
}

TEST_P(FileSystemContract, RelativeAndRootedPathsStartAtTheCurrentDirectory) {
  world_->AddFile("C:\\FD\\SETUP.FD", "setup");
  EXPECT_EQ(ReadAll("FD\\SETUP.FD"), "setup");
  EXPECT_EQ(ReadAll("\\FD\\SETUP.FD"), "setup");
  EXPECT_EQ(fs().FullPath("FD\\..\\ZFAX\\"), "C:\\ZFAX\\");
  EXPECT_EQ(fs().FullPath("D:\\FD\\.\\BIN"), "D:\\FD\\BIN");
  EXPECT_EQ(fs().FullPath("\\"), "C:\\");
  EXPECT_EQ(fs().FullPath("fd\\setup.fd"), "C:\\FD\\SETUP.FD");
  EXPECT_EQ(fs().FullPath("q:\\a\\..\\b\\"), "Q:\\B\\");
}

TEST_P(FileSystemContract, WildcardsMatchNameAndExtensionSeparately) {
  for (const char* name : {"17.MSG", "18.msg", "19.MSGX", "20.MS", "LASTREAD", "A.B.MSG"})
    world_->AddFile(std::string("C:\\NET\\") + name, "x");
  EXPECT_EQ(Found("C:\\NET\\*.MSG", dos::kAttrArchive),
            (std::set<std::string>{"17.MSG", "18.msg", "A.B.MSG"}));
  EXPECT_EQ(Found("C:\\NET\\1?.*", dos::kAttrArchive),
            (std::set<std::string>{"17.MSG", "18.msg", "19.MSGX"}));
  EXPECT_EQ(Found("C:\\NET\\*.*", dos::kAttrArchive).size(), 6u);
}

TEST_P(FileSystemContract, AttributeMaskAdmitsSpecialEntriesOnlyWithTheirBits) {
  world_->AddFile("C:\\BOX\\PLAIN.TXT", "p");
  world_->AddFile("C:\\BOX\\RO.TXT", "r");
  if (!world_->MakeReadOnly("C:\\BOX\\RO.TXT")) GTEST_SKIP() << "no read-only file can be made here";
  world_->AddDir("C:\\BOX\\SUB");
  world_->AddFile("C:\\BOX\\HIDDEN.TXT", "h");
  world_->AddFile("C:\\BOX\\SYSTEM.TXT", "s");
  if (!world_->SetDosAttributes("C:\\BOX\\HIDDEN.TXT", dos::kAttrHidden | dos::kAttrArchive) ||
      !world_->SetDosAttributes("C:\\BOX\\SYSTEM.TXT", dos::kAttrSystem | dos::kAttrArchive))
    GTEST_SKIP() << "the temporary file system keeps no extended attributes";
  EXPECT_EQ(Found("C:\\BOX\\*.*", dos::kAttrArchive), (std::set<std::string>{"PLAIN.TXT", "RO.TXT"}));
  EXPECT_EQ(Found("C:\\BOX\\*.*", 0), (std::set<std::string>{"PLAIN.TXT", "RO.TXT"}));
  EXPECT_EQ(Found("C:\\BOX\\*.*", dos::kAttrDirectory),
            (std::set<std::string>{"PLAIN.TXT", "RO.TXT", "SUB"}));
  EXPECT_EQ(Found("C:\\BOX\\*.*", dos::kAttrHidden),
            (std::set<std::string>{"PLAIN.TXT", "RO.TXT", "HIDDEN.TXT"}));
  EXPECT_EQ(Found("C:\\BOX\\*.*", dos::kAttrSystem),
            (std::set<std::string>{"PLAIN.TXT", "RO.TXT", "SYSTEM.TXT"}));
  EXPECT_EQ(Found("C:\\BOX\\*.*", dos::kAttrAny).size(), 5u);
  DirEntry e;
  ASSERT_EQ(fs().Search("C:\\BOX\\HIDDEN.TXT", dos::kAttrAny)->Next(&e), dos::kOk);
  EXPECT_EQ(e.attributes, dos::kAttrHidden | dos::kAttrArchive);
  ASSERT_EQ(fs().Search("C:\\BOX\\PLAIN.TXT", dos::kAttrAny)->Next(&e), dos::kOk);
  EXPECT_EQ(e.attributes, dos::kAttrArchive);
  ASSERT_EQ(fs().Search("C:\\BOX\\SUB", dos::kAttrAny)->Next(&e), dos::kOk);
  EXPECT_EQ(e.attributes, dos::kAttrDirectory);
  EXPECT_EQ(e.size, 0);
  FileHandle h;
  EXPECT_EQ(fs().CreateNew("C:\\BOX\\hidden.txt", dos::kModeCreate, &h), dos::kFileExists);
}

TEST_P(FileSystemContract, TruncateEndsTheFileAtThePosition) {
  world_->AddFile("C:\\FD\\INBOUND.HIS", "0123456789");
  FileHandle h = kNoHandle;
  ASSERT_EQ(fs().Open("C:\\FD\\INBOUND.HIS", dos::kModeReadWriteDenyWrite, &h), dos::kOk);
  ASSERT_EQ(fs().Seek(h, 4), dos::kOk);
  EXPECT_EQ(fs().Truncate(h), dos::kOk);
  int64_t size = -1;
  EXPECT_EQ(fs().Size(h, &size), dos::kOk);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(fs().Close(h), dos::kOk);
  ASSERT_EQ(fs().Open("C:\\FD\\INBOUND.HIS", dos::kModeReadDenyNone, &h), dos::kOk);
  EXPECT_EQ(fs().Truncate(h), dos::kAccessDenied);  // a read-only open may not cut the file
  EXPECT_EQ(fs().Close(h), dos::kOk);
}

TEST_P(FileSystemContract, ASearchPassesOverTheNamesItsCallerTurnsDown) {
  for (const char* name : {"C:\\NET\\1.MSG", "C:\\NET\\2.MSG", "C:\\NET\\17.MSG", "C:\\NET\\3.TXT"})
    world_->AddFile(name, "m");
  std::set<std::string> seen, asked;
  auto search = fs().Search("C:\\NET\\*.MSG", dos::kAttrArchive);
  search->OnlyNames([&asked](std::string_view name) {
    asked.insert(std::string(name));
    return name != "2.MSG";
  });
  DirEntry e;
  while (search->Next(&e) == dos::kOk) seen.insert(e.name);
  EXPECT_EQ(seen, (std::set<std::string>{"1.MSG", "17.MSG"}));
  EXPECT_EQ(asked, (std::set<std::string>{"1.MSG", "2.MSG", "17.MSG"}));  // only names that match
}

// After a pass that took only the names, the few that matter are looked
// at one by one through the same search, as its mask admits them.
TEST_P(FileSystemContract, ASearchLooksAtOneEntryByNameAsItsMaskAdmitsIt) {
  world_->AddFile("C:\\NET\\1.MSG", "one");
  world_->AddFile("C:\\NET\\2.MSG", "two");
  world_->AddDir("C:\\NET\\3.MSG");
  const bool hidden = world_->SetDosAttributes("C:\\NET\\2.MSG", dos::kAttrHidden | dos::kAttrArchive);
  auto search = fs().Search("C:\\NET\\*.MSG", dos::kAttrArchive);
  search->OnlyNames([](std::string_view) { return false; });
  DirEntry e;
  EXPECT_EQ(search->Next(&e), dos::kNoMoreFiles);
  ASSERT_EQ(search->Look("1.MSG", &e), dos::kOk);
  EXPECT_EQ(e.name, "1.MSG");
  EXPECT_EQ(e.attributes, dos::kAttrArchive);
  EXPECT_EQ(e.size, 3);
  EXPECT_EQ(search->Look("3.MSG", &e), dos::kNoMoreFiles);  // a directory, which the mask turns down
  EXPECT_EQ(search->Look("4.MSG", &e), dos::kNoMoreFiles);  // no entry of that name
  if (hidden) {
    EXPECT_EQ(search->Look("2.MSG", &e), dos::kNoMoreFiles);
  }
  auto any = fs().Search("C:\\NET\\*.MSG", dos::kAttrAny);
  ASSERT_EQ(any->Look("3.MSG", &e), dos::kOk);  // before the pass as well
  EXPECT_EQ(e.attributes & dos::kAttrDirectory, dos::kAttrDirectory);
  if (hidden) {
    ASSERT_EQ(any->Look("2.MSG", &e), dos::kOk);
    EXPECT_EQ(e.attributes, dos::kAttrHidden | dos::kAttrArchive);
  }
  EXPECT_EQ(any->Next(&e), dos::kOk);  // the pass goes on from where it stood
  EXPECT_EQ(fs().Search("C:\\NONE\\*.MSG", dos::kAttrAny)->Look("1.MSG", &e), dos::kPathNotFound);
}

TEST_P(FileSystemContract, SearchTellsAMissingDirectoryFromNoMoreFiles) {
  world_->AddFile("C:\\NET\\1.MSG", "x");
  DirEntry e;
  EXPECT_EQ(fs().Search("C:\\NONE\\*.MSG", dos::kAttrAny)->Next(&e), dos::kPathNotFound);
  EXPECT_EQ(fs().Search("Q:\\*.MSG", dos::kAttrAny)->Next(&e), dos::kPathNotFound);
  EXPECT_EQ(fs().Search("C:\\NET\\*.PKT", dos::kAttrAny)->Next(&e), dos::kNoMoreFiles);
  EXPECT_EQ(fs().Search("C:\\NET\\2.MSG", dos::kAttrAny)->Next(&e), dos::kNoMoreFiles);
  EXPECT_EQ(fs().Search("C:\\NET\\", dos::kAttrAny)->Next(&e), dos::kNoMoreFiles);
  EXPECT_EQ(fs().Search("C:\\NONE\\", dos::kAttrAny)->Next(&e), dos::kPathNotFound);
  auto search = fs().Search("C:\\NET\\*.MSG", dos::kAttrAny);
  EXPECT_EQ(search->Next(&e), dos::kOk);
  EXPECT_EQ(search->Next(&e), dos::kNoMoreFiles);
  EXPECT_EQ(search->Next(&e), dos::kNoMoreFiles);
}

TEST_P(FileSystemContract, SeekBeyondTheEndReadsNothing) {
  world_->AddFile("C:\\LOG.DAT", "0123456789");
  FileHandle h;
  ASSERT_EQ(fs().Open("C:\\LOG.DAT", 64, &h), dos::kOk);
  char buf[16];
  size_t got = 99;
  for (int64_t pos : {int64_t{10}, int64_t{1000}, int64_t{-245}, int64_t{-1}}) {
    SCOPED_TRACE(pos);
    ASSERT_EQ(fs().Seek(h, pos), dos::kOk);
    EXPECT_EQ(fs().Read(h, buf, sizeof buf, &got), dos::kOk);
    EXPECT_EQ(got, 0u);
  }
  ASSERT_EQ(fs().Seek(h, 8), dos::kOk);
  EXPECT_EQ(fs().Read(h, buf, sizeof buf, &got), dos::kOk);
  EXPECT_EQ(std::string(buf, got), "89");
  fs().Close(h);
}

// A failure says what failed: its operation and the DOS path as the caller
// gave it, for an operation on a handle the path the handle was opened by;
// a success and a handle that is not open name no file.
inline std::string Named(const FileStatus& status) {
  static const char* const kOps[] = {"none",  "open",  "create", "read",   "write", "seek",
                                     "size",  "close", "delete", "rename", "search"};
  return std::to_string(status.code()) + " " + kOps[static_cast<int>(status.op())] + " " + std::string(status.path());
}

TEST_P(FileSystemContract, AFullDiskStoresWhatFitsAndReportsAShortWrite) {
  int result = world_->WithSizeLimit(10, [this] {
    FileHandle h;
    if (fs().Create("C:\\BIG.DAT", dos::kModeCreate, &h) != dos::kOk) return 1;
    size_t put = 0;
    std::string data(100, 'x');
    FileStatus e = fs().Write(h, data.data(), data.size(), &put);
    fs().Close(h);
    if (e != dos::kDiskWrite) return 2;
    if (Named(e) != "101 write C:\\BIG.DAT") return 4;
    return put == 10 ? 0 : 3;
  });
  EXPECT_EQ(result, 0);
}

TEST_P(FileSystemContract, AFailureNamesItsOperationAndThePathItWasDoneTo) {
  world_->AddFile("C:\\NET\\1.MSG", "one");
  world_->AddFile("C:\\NET\\2.MSG", "two");
  FileHandle h = kNoHandle;
  EXPECT_EQ(Named(fs().Open("C:\\NoDir\\1.MSG", 64, &h)), "3 open C:\\NoDir\\1.MSG");
  EXPECT_EQ(Named(fs().Create("C:\\NoDir\\1.MSG", dos::kModeCreate, &h)), "3 create C:\\NoDir\\1.MSG");
  EXPECT_EQ(Named(fs().Rename("C:\\NET\\1.MSG", "C:\\NET\\2.msg")), "80 rename C:\\NET\\1.MSG");
  EXPECT_EQ(Named(fs().Delete("C:\\NET\\3.MSG")), "2 delete C:\\NET\\3.MSG");
  DirEntry e;
  EXPECT_EQ(Named(fs().Search("C:\\NoDir\\*.*", dos::kAttrAny)->Next(&e)), "3 search C:\\NoDir\\*.*");
  // Through a handle: the path it was opened by, as it was spelled.
  FileStatus opened = fs().Open("c:\\net\\1.msg", dos::kModeReadDenyNone, &h);
  ASSERT_EQ(opened, dos::kOk);
  EXPECT_EQ(Named(opened), "0 none ");
  size_t put = 0;
  EXPECT_EQ(Named(fs().Write(h, "x", 1, &put)), "5 write c:\\net\\1.msg");
  EXPECT_EQ(Named(fs().Close(h)), "0 none ");
  // Closed, the handle is no file's any more.
  EXPECT_EQ(std::string(fs().Write(h, "x", 1, &put).path()), "");
}

// What every service does with an entry that is no plain file where a file
// is wanted, or a file that DOS could not hold. Each refusal comes at once
// (a FIFO never blocks), nothing is written through a link, and the
// search and CreateNew agree that the name is taken.
inline constexpr int64_t kHuge = (int64_t{4} << 30) + 100;  // past the end of any DOS file

struct HostileEntryCase {
  const char* what;
  // Puts the entry at the path; false when this machine cannot.
  std::function<bool(World&, const std::string&)> make;
  DosError read, write, create, del;
  bool plain;             // found by a search for plain files
  uint8_t shown;          // its directory, system and read-only bits in a search for all
  int64_t size;           // the size that search shows
};

TEST_P(FileSystemContract, EntriesThatAreNoPlainFileAreRefusedAtOnceAndNeverWrittenThrough) {
  const uint8_t kShownBits = dos::kAttrDirectory | dos::kAttrSystem | dos::kAttrReadOnly;
  const HostileEntryCase cases[] = {
      {"a directory", [](World& w, const std::string& p) { w.AddDir(p); return true; },
       dos::kAccessDenied, dos::kAccessDenied, dos::kAccessDenied, dos::kAccessDenied, false, dos::kAttrDirectory, 0},
      {"a FIFO", [](World& w, const std::string& p) { return w.AddSpecial(p, Special::kFifo); },
       dos::kAccessDenied, dos::kAccessDenied, dos::kAccessDenied, dos::kAccessDenied, false, dos::kAttrSystem, 0},
      {"a device", [](World& w, const std::string& p) { return w.AddSpecial(p, Special::kDevice); },
       dos::kAccessDenied, dos::kAccessDenied, dos::kAccessDenied, dos::kAccessDenied, false, dos::kAttrSystem, 0},
      {"a socket", [](World& w, const std::string& p) { return w.AddSpecial(p, Special::kSocket); },
       dos::kAccessDenied, dos::kAccessDenied, dos::kAccessDenied, dos::kAccessDenied, false, dos::kAttrSystem, 0},
      // Refused as the confinement refuses it, also where only a look at
      // the name follows the link: nothing of the outside file shows.
      {"a link to a file outside the drives", [](World& w, const std::string& p) { return w.AddLinkOutside(p); },
       dos::kAccessDenied, dos::kAccessDenied, dos::kAccessDenied, dos::kAccessDenied, false, dos::kAttrSystem, 0},
      {"a dangling link", [](World& w, const std::string& p) { return w.AddDanglingLink(p); },
       dos::kFileNotFound, dos::kAccessDenied, dos::kAccessDenied, dos::kAccessDenied, false, dos::kAttrSystem, 0},
      {"a read-only file", [](World& w, const std::string& p) { w.AddFile(p, "ro"); return w.MakeReadOnly(p); },
       dos::kOk, dos::kAccessDenied, dos::kAccessDenied, dos::kAccessDenied, true, dos::kAttrReadOnly, 2},
      {"a file of 4 GiB and more", [](World& w, const std::string& p) { return w.AddHugeFile(p, kHuge); },
       dos::kAccessDenied, dos::kAccessDenied, dos::kAccessDenied, dos::kOk, true, 0, kHuge},
  };
  world_->AddFile("C:\\BOX\\OTHER.TXT", "other");
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = "C:\\BOX\\ENTRY" + std::to_string(++n) + ".DAT";
    if (!c.make(*world_, path)) {
      std::printf("  [ skipped ] %s: this machine cannot make one\n", c.what);
      continue;
    }
    const auto outside = world_->Outside();
    const auto start = std::chrono::steady_clock::now();
    FileHandle h = kNoHandle;
    EXPECT_EQ(OpenMode(path, dos::kModeReadDenyNone), c.read);
    EXPECT_EQ(OpenMode(path, dos::kModeReadWriteDenyWrite), c.write);
    DosError created = fs().Create(path, dos::kModeCreate, &h);
    EXPECT_EQ(created, c.create);
    if (created == dos::kOk) fs().Close(h);
    EXPECT_EQ(fs().CreateNew(path, dos::kModeCreate, &h), dos::kFileExists);
    EXPECT_EQ(fs().Rename("C:\\BOX\\OTHER.TXT", path), dos::kFileExists);
    DirEntry e;
    auto plain = fs().Search(path, dos::kAttrArchive);
    EXPECT_EQ(plain->Next(&e) == dos::kOk, c.plain);
    auto any = fs().Search(path, dos::kAttrAny);
    ASSERT_EQ(any->Next(&e), dos::kOk) << "CreateNew finds the name taken, so the search must show it";
    EXPECT_EQ(e.attributes & kShownBits, c.shown);
    EXPECT_EQ(e.size, c.size);
    EXPECT_EQ(fs().Delete(path), c.del);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "a refusal was waited on";
    EXPECT_EQ(world_->Outside(), outside) << "written through a link";
    EXPECT_EQ(ReadAll("C:\\BOX\\OTHER.TXT"), "other");
  }
}

// A DOS path is ASCIIZ: whatever follows a NUL byte is not part of it, in
// every service alike. A path field cut to a directory is refused at once.
TEST_P(FileSystemContract, APathEndsAtItsFirstNulInEveryService) {
  using namespace std::string_literals;
  world_->AddFile("C:\\FD\\SETUP.FD", "setup");
  FileHandle h = kNoHandle;
  EXPECT_EQ(ReadAll("C:\\FD\\SETUP.FD\0.BAK"s), "setup");
  EXPECT_EQ(OpenMode("C:\\FD\0\\SETUP.FD"s, dos::kModeReadDenyNone), dos::kAccessDenied);  // C:\FD, a directory
  EXPECT_EQ(OpenMode("C:\\FD\\\0SETUP.FD"s, dos::kModeReadWriteDenyWrite), dos::kAccessDenied);
  ASSERT_EQ(fs().Create("C:\\FD\\NEW.TXT\0\\X"s, dos::kModeCreate, &h), dos::kOk);
  fs().Close(h);
  EXPECT_EQ(fs().CreateNew("C:\\FD\\SETUP.FD\0X"s, dos::kModeCreate, &h), dos::kFileExists);
  EXPECT_EQ(Found("C:\\FD\\*.*\0.FD"s, dos::kAttrArchive), (std::set<std::string>{"NEW.TXT", "SETUP.FD"}));
  EXPECT_EQ(fs().Rename("C:\\FD\\NEW.TXT\0A"s, "C:\\FD\\OLD.TXT\0B"s), dos::kOk);
  EXPECT_EQ(Found("C:\\FD\\*.TXT", dos::kAttrArchive), std::set<std::string>{"OLD.TXT"});
  EXPECT_EQ(fs().Delete("C:\\FD\\OLD.TXT\0.MSG"s), dos::kOk);
  EXPECT_EQ(fs().FullPath("C:\\FD\\X\0\\Y"s), "C:\\FD\\X");
  EXPECT_EQ(Found("C:\\FD\\*.*", dos::kAttrAny), std::set<std::string>{"SETUP.FD"});
  // Cut at a NUL right behind a backslash, a pattern names its directory
  // alone: nothing to match there, or no such directory.
  DirEntry e;
  EXPECT_EQ(fs().Search("C:\\FD\\\0*.*"s, dos::kAttrAny)->Next(&e), dos::kNoMoreFiles);
  EXPECT_EQ(fs().Search("C:\\\0FD\\*.*"s, dos::kAttrAny)->Next(&e), dos::kNoMoreFiles);
  EXPECT_EQ(fs().Search("C:\\NONE\\\0*.*"s, dos::kAttrAny)->Next(&e), dos::kPathNotFound);
}

TEST_P(FileSystemContract, DeleteOfAFileThatAnotherOpenHoldsIsASharingRefusal) {
  world_->AddFile("C:\\FD\\INBOUND.HIS", "history");
  FileHandle h = kNoHandle;
  for (uint8_t mode : {dos::kModeReadDenyNone, dos::kModeReadWriteDenyWrite}) {
    ASSERT_EQ(fs().Open("C:\\FD\\INBOUND.HIS", mode, &h), dos::kOk);
    EXPECT_EQ(fs().Delete("C:\\FD\\INBOUND.HIS"), dos::kSharingViolation) << int{mode};
    fs().Close(h);
  }
  EXPECT_EQ(fs().Delete("C:\\FD\\INBOUND.HIS"), dos::kOk);
}

}  // namespace fc::contract
