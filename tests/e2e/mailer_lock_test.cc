// The real program meets an inbound history that another task holds open
// for writing and denies writing to others: it waits until the file is let
// go, or until the person at the terminal presses Esc, and then goes on
// without the entry.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "mailer_files.h"
#include "sample_system.h"
#include "testing/exec_args.h"
#include "testing/lock_holder.h"
#include "testing/run_binary.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Keystroke {
  int after_ms;
  std::string bytes;
};

struct TerminalResult {
  int exit_code = -1;
  std::string screen;  // everything the program wrote to the terminal
  milliseconds took{0};
};

// Runs the program on a pseudo-terminal, types the keystrokes at their
// times and collects the screen until the program ends (killed after 30 s).
TerminalResult RunAtTerminal(const testing::RunOptions& options, const std::vector<Keystroke>& keys) {
  std::map<std::string, std::string> env = options.env;
  env.emplace("TERM", "xterm");
  testing::ExecArgs exec(options.program, options.args, env);

  TerminalResult result;
  int master = -1;
  auto start = Clock::now();
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return result;
  if (pid == 0) {
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    exec.Exec();
  }
  size_t next_key = 0;
  for (;;) {
    auto elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    if (elapsed > milliseconds(30000)) {
      kill(pid, SIGKILL);
      break;
    }
    if (next_key < keys.size() && elapsed.count() >= keys[next_key].after_ms) {
      const std::string& b = keys[next_key++].bytes;
      if (write(master, b.data(), b.size()) != static_cast<ssize_t>(b.size())) break;
    }
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    char buf[4096];
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;  // EIO: the program has ended and closed the terminal
    result.screen.append(buf, static_cast<size_t>(n));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
  close(master);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// Open for reading and writing and denying writes to others, as FrontDoor
// holds its history while it writes a call.
const testing::HoldOptions kHeldByTheMailer{{0, 1, 3}, false, -1};

class MailerLockRun : public ::testing::Test {
 protected:
  MailerLockRun() {
    options_.args = {"D:\\ZFAX", "-H", "-L"};
    options_.env = {{"FAXCRIER_DRIVES", samples::StandardSampleSystem().WriteToHost(tmp_.path())},
                    {"FD", "C:\\FD"}};
    options_.cwd = tmp_.path();
  }
  bool LastCallerWritten() {
    return testing::ReadHostFile(tmp_ / "c/FD/LASTCALL.FD") != samples::BuildLastCallerFile();
  }

  testing::TempDir tmp_;
  std::string history_ = tmp_ / "c/FD/INBOUND.HIS";
  testing::RunOptions options_;
};

TEST_F(MailerLockRun, EscAtTheTerminalGivesUpTheHeldHistoryAndTheRunGoesOn) {
  testing::LockHolder holder(history_, kHeldByTheMailer);
  ASSERT_TRUE(holder.ok());
  // A letter first: it is dropped and the waiting goes on until Esc.
  TerminalResult r = RunAtTerminal(options_, {{700, "x"}, {1500, "\x1b"}});
  EXPECT_EQ(r.exit_code, 1) << r.screen;  // the entry given up
  EXPECT_GE(r.took, milliseconds(1500)) << r.screen;
  EXPECT_LT(r.took, milliseconds(8000)) << r.screen;
  EXPECT_NE(r.screen.find("■ Running under FrontDoor"), std::string::npos) << r.screen;
  EXPECT_EQ(r.screen.find("Writing INBOUND.HIS"), std::string::npos) << r.screen;
  EXPECT_NE(r.screen.find("■ Writing LASTCALL.FD"), std::string::npos) << r.screen;
  EXPECT_EQ(testing::ReadHostFile(history_), "");
  EXPECT_TRUE(LastCallerWritten());
}

TEST_F(MailerLockRun, AHistoryHeldForTwoSecondsIsWaitedOutAndGetsTheEntry) {
  testing::LockHolder holder(history_, {{0, 1, 3}, false, 2000});
  ASSERT_TRUE(holder.ok());
  auto start = Clock::now();
  testing::RunResult r = testing::RunProgram(options_);
  auto took = Clock::now() - start;
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_GE(took, milliseconds(1900));
  EXPECT_LT(took, milliseconds(8000));
  EXPECT_NE(r.out.find("■ Writing INBOUND.HIS\n■ Writing LASTCALL.FD\n"), std::string::npos) << r.out;
  EXPECT_EQ(testing::ReadHostFile(history_).size(), 102u);
}

TEST_F(MailerLockRun, CtrlBreakWhileWaitingForTheHistoryEndsTheRunWith255) {
  testing::LockHolder holder(history_, kHeldByTheMailer);
  ASSERT_TRUE(holder.ok());
  TerminalResult r = RunAtTerminal(options_, {{1200, "\x03"}});
  EXPECT_EQ(r.exit_code, 255) << r.screen;
  EXPECT_NE(r.screen.find("^C"), std::string::npos) << r.screen;
  EXPECT_EQ(testing::ReadHostFile(history_), "");
  EXPECT_FALSE(LastCallerWritten());
}

}  // namespace
}  // namespace fc
