#include "mailer/history_name.h"

#include <gtest/gtest.h>

#include <string>

namespace fc::testing {
namespace {

TEST(HistoryName, TheHistoryDirectoryAlwaysEndsInABackslashBeforeTheName) {
  const std::string dir71 = "C:\\" + std::string(68, 'D');  // the field's full width, no backslash
  const std::string dir80 = "C:\\" + std::string(77, 'D');
  struct Case {
    std::string history_path;
    std::string expected;
  };
  const Case cases[] = {
      {"C:\\FD\\", "C:\\FD\\INBOUND.HIS"},
      {"C:\\FD", "C:\\FD\\INBOUND.HIS"},
      {"C:\\FD  ", "C:\\FD\\INBOUND.HIS"},
      {"C:\\FD" + std::string(66, '\0'), "C:\\FD\\INBOUND.HIS"},
      {"", "INBOUND.HIS"},
      {std::string(71, '\0'), "INBOUND.HIS"},
      // At most 71 characters of the directory are taken; the backslash
      // comes after them, so the name never runs into the directory's.
      {dir71, dir71 + "\\INBOUND.HIS"},
      {dir80, dir71 + "\\INBOUND.HIS"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(InHistoryDirectory(c.history_path, "INBOUND.HIS"), c.expected) << c.history_path.size();
}

}  // namespace
}  // namespace fc::testing
