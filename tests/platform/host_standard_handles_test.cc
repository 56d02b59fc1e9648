// Closed standard handles are opened on /dev/null at start-up, so the
// files that the run opens next never become standard output.
#include "platform/host/standard_handles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "testing/in_child.h"

namespace fc {
namespace {

TEST(HostStandardHandles, ClosedOnesAreOpenedOnDevNullAndFilesGetOthers) {
  for (int closed_mask = 1; closed_mask < 8; ++closed_mask) {
    std::string got = testing::InChild([closed_mask]() -> std::string {
      for (int fd = 0; fd <= 2; ++fd)
        if (closed_mask & (1 << fd)) close(fd);
      OpenClosedStandardHandles();
      std::string report;
      for (int fd = 0; fd <= 2; ++fd) {
        char target[64] = {};
        ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
        if ((closed_mask & (1 << fd)) && (n < 0 || std::string(target) != "/dev/null"))
          report += "fd " + std::to_string(fd) + " is not /dev/null; ";
      }
      int file = open("/proc/self/status", O_RDONLY);
      if (file <= 2) report += "a file got standard handle " + std::to_string(file);
      return report.empty() ? "ok" : report;
    });
    EXPECT_EQ(got, "ok") << "closed mask " << closed_mask;
  }
}

}  // namespace
}  // namespace fc
