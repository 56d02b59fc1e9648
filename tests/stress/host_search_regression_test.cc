// A wildcard search of a large host folder looks each entry up relative to
// the open folder and asks the folder's file system once: the entries it
// reports must still carry their own size and attributes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <map>
#include <string>

#include "platform/host/file_system.h"
#include "testing/temp_dir.h"

namespace fc::stress {
namespace {

TEST(HostSearchRegression, EntriesFoundByAWildcardKeepTheirOwnSizeAndAttributes) {
  testing::TempDir tmp;
  for (int i = 1; i <= 300; ++i) testing::WriteHostFile(tmp / (std::to_string(i) + ".MSG"), std::string(i, 'x'));
  bool hidden = setxattr((tmp / "7.MSG").c_str(), "user.DOSATTRIB", "0x22", 5, 0) == 0;
  chmod((tmp / "8.MSG").c_str(), 0444);
  mkdir((tmp / "DIR.MSG").c_str(), 0755);
  HostFileSystem fs(ParseDriveMap("C=" + tmp.path(), "/"), tmp.path());

  std::map<std::string, DirEntry> plain, all;
  DirEntry entry;
  for (auto search = fs.Search("C:\\*.MSG", dos::kAttrArchive); search->Next(&entry) == dos::kOk;)
    plain[entry.name] = entry;
  for (auto search = fs.Search("C:\\*.MSG", dos::kAttrAny); search->Next(&entry) == dos::kOk;)
    all[entry.name] = entry;

  EXPECT_EQ(all.size(), 301u);
  EXPECT_EQ(plain.size(), hidden ? 299u : 300u);
  EXPECT_EQ(plain.count("DIR.MSG"), 0u);
  EXPECT_EQ(all["DIR.MSG"].attributes & dos::kAttrDirectory, dos::kAttrDirectory);
  EXPECT_EQ(all["123.MSG"].size, 123);
  EXPECT_EQ(all["123.MSG"].attributes, dos::kAttrArchive);
  EXPECT_EQ(plain["8.MSG"].attributes, dos::kAttrArchive | dos::kAttrReadOnly);
  if (hidden) {
    EXPECT_EQ(plain.count("7.MSG"), 0u);
    EXPECT_EQ(all["7.MSG"].attributes & dos::kAttrHidden, dos::kAttrHidden);
  }
}

}  // namespace
}  // namespace fc::stress
