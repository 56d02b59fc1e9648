#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "platform/host/file_system.h"
#include "testing/in_child.h"
#include "testing/sanitizers.h"
#include "testing/temp_dir.h"

// AddressSanitizer keeps freed blocks in quarantine, so the peak grows there.
#if defined(__SANITIZE_ADDRESS__)
#define FC_QUARANTINED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FC_QUARANTINED_HEAP 1
#endif
#endif

namespace fc {
namespace {

long PeakKilobytes() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(HostSearch, StreamsAFolderOfThirtyThousandMessagesInFlatMemory) {
  testing::TempDir tmp;
  const int kMessages = 30000;
  for (int i = 1; i <= kMessages; ++i) {
    int fd = open((tmp / (std::to_string(i) + (i % 2 ? ".MSG" : ".msg"))).c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  testing::WriteHostFile(tmp / "LASTREAD", "");
  HostFileSystem fs(ParseDriveMap("C=" + tmp.path(), "/"), tmp.path());
  [[maybe_unused]] long before = PeakKilobytes();
  auto search = fs.Search("C:\\*.MSG", 0x20);
  DirEntry entry;
  int found = 0;
  while (search->Next(&entry) == dos::kOk) ++found;
  EXPECT_EQ(found, kMessages);
#ifndef FC_QUARANTINED_HEAP
  EXPECT_LT(PeakKilobytes() - before, 512) << "the search kept the folder in memory";
#endif
  EXPECT_EQ(fs.Search("C:\\29999.msg", 0x3F)->Next(&entry), dos::kOk);
  EXPECT_EQ(entry.name, "29999.MSG");
}

// A folder that cannot be read (here: no descriptor left for it) is no
// folder without the name: the search says why, as the host's failure,
// and never "no more files".
TEST(HostSearch, AFolderThatCannotBeReadFailsTheSearchInsteadOfFindingNothing) {
  if (testing::kUnderSanitizers) GTEST_SKIP() << testing::kNoHandleForTheSanitizers;
  testing::TempDir tmp;
  testing::WriteHostFile(tmp / "FAX00012.FAX", "fax");
  std::string got = testing::InChild([&] {
    HostFileSystem fs(ParseDriveMap("C=" + tmp.path(), "/"), tmp.path());
    struct rlimit limit;
    getrlimit(RLIMIT_NOFILE, &limit);
    int lowest = dup(0);  // the lowest free descriptor: all below it are taken
    close(lowest);
    limit.rlim_cur = static_cast<rlim_t>(lowest);
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return std::string("no limit");
    DirEntry entry;
    FileStatus wild = fs.Search("C:\\*.FAX", dos::kAttrArchive)->Next(&entry);
    std::string why(wild.host_detail());
    DosError exact = fs.Search("C:\\FAX00012.FAX", dos::kAttrArchive)->Next(&entry);
    return std::to_string(wild) + " " + why + " / " + std::to_string(exact);
  });
  EXPECT_EQ(got, "4 too many open files / 4");
}

}  // namespace
}  // namespace fc
