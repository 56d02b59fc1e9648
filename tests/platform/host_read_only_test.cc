// The dry run's file system: confined read-only by the kernel where it
// can, it still opens files for writing as far as the sharing protocol
// and the host's permissions go, and refuses every change.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/host/confinement.h"
#include "platform/host/file_system.h"
#include "testing/lock_holder.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

// Runs `check` in a child process (the confinement cannot be undone) and
// gives what it found wrong.
std::string InConfinedChild(const std::function<std::string()>& check) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return "no pipe";
  pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    std::string problem = check();
    if (write(pipe_fds[1], problem.data(), problem.size()) < 0) _exit(2);
    _exit(0);
  }
  close(pipe_fds[1]);
  std::string problem;
  char buffer[512];
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) problem.append(buffer, static_cast<size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) problem += " (the child did not end well)";
  return problem;
}

std::string Expect(const char* what, DosError got, DosError want) {
  if (got == want) return "";
  return std::string(what) + ": " + std::to_string(got) + ", not " + std::to_string(want) + "; ";
}

TEST(ReadOnlyConfinement, TheDryRunsFileSystemReadsAndHoldsButChangesNothing) {
  testing::TempDir tmp;
  testing::WriteHostFile(tmp / "d/FD/INBOUND.HIS", "history");
  testing::WriteHostFile(tmp / "d/FD/READONLY.HIS", "read-only");
  chmod((tmp / "d/FD/READONLY.HIS").c_str(), 0444);
  testing::WriteHostFile(tmp / "d/FD/OLD.TMP", "old");
  testing::WriteHostFile(tmp / "outside", "keep");
  testing::LockHolder holder(tmp / "d/FD/INBOUND.HIS", {.markers = {0}});  // another program reading
  ASSERT_TRUE(holder.ok());
  const DriveMap drives = ParseDriveMap("D=" + tmp.path() + "/d", "/");
  std::string problem = InConfinedChild([&] {
    ConfinementInForce confinement = ConfineToDrives(drives, true);
    HostFileSystem fs(drives, "/", confinement.mode, true);
    std::string wrong;
    FileHandle h = kNoHandle;
    wrong += Expect("a writing open", fs.Open("D:\\FD\\INBOUND.HIS", dos::kModeReadWriteDenyWrite, &h), dos::kOk);
    char byte = 0;
    size_t n = 0;
    wrong += Expect("a read on it", fs.Read(h, &byte, 1, &n), dos::kOk);
    wrong += Expect("a write on it", fs.Write(h, "x", 1, &n), dos::kAccessDenied);
    wrong += Expect("a truncation", fs.Truncate(h), dos::kAccessDenied);
    // Our open shows to others as a writing one, as in a real run.
    FileHandle other = kNoHandle;
    wrong += Expect("a second open denying write", fs.Open("D:\\FD\\INBOUND.HIS", dos::kModeReadWriteDenyWrite, &other),
                    dos::kSharingViolation);
    fs.Close(h);
    wrong += Expect("a writing open of a read-only file", fs.Open("D:\\FD\\READONLY.HIS", dos::kModeReadWriteDenyWrite, &h),
                    dos::kAccessDenied);
    wrong += Expect("a create", fs.Create("D:\\FD\\NEW.MSG", dos::kModeCreate, &h), dos::kAccessDenied);
    wrong += Expect("a new file", fs.CreateNew("D:\\FD\\NEW.MSG", dos::kModeCreate, &h), dos::kAccessDenied);
    wrong += Expect("a delete of a held file, as in a real run", fs.Delete("D:\\FD\\INBOUND.HIS"),
                    dos::kSharingViolation);
    wrong += Expect("a delete", fs.Delete("D:\\FD\\OLD.TMP"), dos::kAccessDenied);
    wrong += Expect("a rename", fs.Rename("D:\\FD\\INBOUND.HIS", "D:\\FD\\OTHER.HIS"), dos::kAccessDenied);
    if (LandlockAbi() > 0) {
      if (confinement.mode != Confinement::kKernel) wrong += "Landlock is here but not in force; ";
      // The kernel itself refuses: neither the drive nor anything else can be written.
      if (access((tmp / "d/FD/INBOUND.HIS").c_str(), F_OK) != 0) wrong += "the drive cannot be looked at; ";
      if (open((tmp / "d/FD/INBOUND.HIS").c_str(), O_WRONLY) >= 0) wrong += "the kernel let a drive file be written; ";
      if (open((tmp / "outside").c_str(), O_RDONLY) >= 0) wrong += "the kernel let a file outside be read; ";
    }
    return wrong;
  });
  EXPECT_EQ(problem, "");
  EXPECT_EQ(testing::ReadHostFile(tmp / "d/FD/INBOUND.HIS"), "history");
  EXPECT_FALSE(testing::HostFileExists(tmp / "d/FD/NEW.MSG"));
  EXPECT_TRUE(testing::HostFileExists(tmp / "d/FD/OLD.TMP"));
  EXPECT_EQ(testing::ReadHostFile(tmp / "outside"), "keep");
}

}  // namespace
}  // namespace fc
