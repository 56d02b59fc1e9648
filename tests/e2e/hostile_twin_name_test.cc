// A message's name that another program makes in another case while the
// run publishes its netmail: after the run matched the name in the
// folder, before its link stands. DOS sees one file where the host would
// hold two, so the run takes its link back and publishes under the next
// number; the other program's file stays as it was. strace holds the run
// at the link for a second, and the test makes the twin while it waits.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/ascii.h"
#include "stress/host_tree.h"
#include "testing/background_program.h"
#include "testing/run_binary.h"
#include "testing/sanitizers.h"
#include "testing/strace.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

// The process of the program under test that works in `cwd`, or 0.
pid_t ProgramIn(const std::string& cwd) {
  std::error_code ec;
  const std::string program = fs::canonical(FAXCRIER_BINARY, ec).string();
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string pid = e.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code gone;
    if (fs::read_symlink(e.path() / "exe", gone).string() != program) continue;
    if (fs::read_symlink(e.path() / "cwd", gone).string() != cwd) continue;
    return static_cast<pid_t>(std::stol(pid));
  }
  return 0;
}

// Whether `pid` is held at the entry of linkat, as /proc tells a traced
// process that waits in a system call's entry.
bool HeldAtLink(pid_t pid) {
  std::string call = testing::ReadHostFile("/proc/" + std::to_string(pid) + "/syscall");
  return call.rfind(std::to_string(SYS_linkat) + " ", 0) == 0;
}

// The work file's number in the netmail folder ("18" of 18.TMP), or "".
std::string WorkFileNumber(const std::string& folder) {
  for (const auto& e : fs::directory_iterator(folder)) {
    std::string name = AsciiUpper(e.path().filename().string());
    if (name.size() > 4 && name.substr(name.size() - 4) == ".TMP") return name.substr(0, name.size() - 4);
  }
  return "";
}

TEST(TwinName, MadeInAnotherCaseWhileTheRunPublishesSendsTheNetmailToTheNextNumber) {
  if (std::string why = testing::StraceUnusable(); !why.empty()) GTEST_SKIP() << why;
  stress::HostTree tree;
  const std::string cwd = fs::canonical(tree.dir.path()).string();
  testing::RunOptions options;
  options.program = testing::kStrace;
  options.args = {"-f", "-o", "/dev/null", "-e", "trace=linkat", "-e", "inject=linkat:delay_enter=1000000",
                  FAXCRIER_BINARY, "D:\\ZFAX", "-H", "-L", "-N"};
  options.env = {{"FAXCRIER_DRIVES", tree.drives}, {"FD", "C:\\FD"}};
  // LeakSanitizer cannot look for leaks in a process under ptrace.
  if (testing::kUnderSanitizers) options.env["ASAN_OPTIONS"] = "verify_asan_link_order=0:detect_leaks=0";
  options.cwd = tree.dir.path();
  testing::BackgroundProgram run(options);

  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (number.empty() && std::chrono::steady_clock::now() < deadline) {
    pid_t pid = ProgramIn(cwd);
    if (pid != 0 && HeldAtLink(pid)) number = WorkFileNumber(tree.Netmail());
    if (number.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_FALSE(number.empty()) << "the run never reached its link";
  const std::string twin = tree.Netmail() + "/" + AsciiLower(number) + ".msg";
  testing::WriteHostFile(twin, "another program's message");

  testing::RunResult r = run.Wait();
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(testing::ReadHostFile(twin), "another program's message");
  EXPECT_FALSE(fs::exists(tree.Netmail() + "/" + number + ".MSG")) << "two names for one in DOS's eyes";
  const std::string next = tree.Netmail() + "/" + std::to_string(std::stoi(number) + 1) + ".MSG";
  ASSERT_TRUE(fs::exists(next)) << r.out;
  EXPECT_EQ(stress::FaxMessageProblem(testing::ReadHostFile(next)), "");
  EXPECT_EQ(WorkFileNumber(tree.Netmail()), "") << "a work file is left";
}

}  // namespace
}  // namespace fc
