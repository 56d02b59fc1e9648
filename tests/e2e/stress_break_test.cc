// Breaks (SIGINT, SIGTERM) sent to the real program at random moments of
// whole runs, and while it numbers a crowded netmail folder. A run ends
// with 255 only when it has not announced the fax: a break before the
// netmail has its name stops the run before it (no message, no work
// file); one after it lets the run finish with 0. And a break is obeyed
// at once, also in the middle of the numbering.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "platform/ascii.h"
#include "stress/host_tree.h"

namespace fc::stress {
namespace {

// Empty when the run ended honestly: 255 and nothing announced, or 0 and
// one new netmail; no work file left either way.
std::string HonestEnd(const HostTree& tree, const std::set<std::string>& before, int code) {
  for (const auto& e : std::filesystem::directory_iterator(tree.Netmail())) {
    std::string name = e.path().filename().string();
    if (name == AsciiUpper(name) && name.ends_with(".TMP")) return "a work file is left: " + name;
  }
  size_t written = 0;
  for (const std::string& name : tree.Messages()) {
    if (before.count(name)) continue;
    if (std::string p = FaxMessageProblem(testing::ReadHostFile(tree.Netmail() + "/" + name)); !p.empty())
      return name + ": " + p;
    ++written;
  }
  if (code == 255) return written == 0 ? "" : "255 after the netmail was written";
  if (code != 0) return "exit code " + std::to_string(code);
  return written == 1 ? "" : "0 without a new netmail";
}

// The length of an undisturbed run on the sample system.
double RunSeconds() {
  static const double seconds = [] {
    std::vector<double> lengths;
    for (int i = 0; i < 5; ++i) {
      HostTree tree;
      double start = NowSeconds();
      EXPECT_EQ(WaitChild(StartChild(tree.Launch())), 0);
      lengths.push_back(NowSeconds() - start);
    }
    std::sort(lengths.begin(), lengths.end());
    return lengths[lengths.size() / 2];
  }();
  return seconds;
}

TEST(StressBreak, ABreakAtAnyMomentEndsWith255ExactlyWhenNoNetmailWasWritten) {
  for (int sig : {SIGTERM, SIGINT}) {
    std::mt19937 rng(static_cast<unsigned>(sig) * 104729u);
    std::uniform_real_distribution<double> at(0.0, std::max(RunSeconds() * 1.2, 0.002));
    int trials = 0, stopped = 0, finished = 0;
    std::string first_problem;
    double deadline = NowSeconds() + 20;  // a guard for a very slow machine
    while (trials < 80 && NowSeconds() < deadline) {
      HostTree tree;
      auto before = tree.Messages();
      double delay = at(rng);
      pid_t pid = StartChild(tree.Launch());
      WaitUntilCatching(pid, sig);
      SleepSeconds(delay);
      kill(pid, sig);
      int code = WaitChild(pid);
      ++trials;
      (code == 255 ? stopped : finished)++;
      std::string problem = HonestEnd(tree, before, code);
      if (!problem.empty() && first_problem.empty())
        first_problem = "signal " + std::to_string(sig) + " after " + std::to_string(delay * 1000) + " ms: " + problem;
    }
    std::printf("signal %d: %d trials, %d stopped with 255, %d finished with 0\n", sig, trials, stopped, finished);
    EXPECT_GE(trials, 40);
    EXPECT_EQ(first_problem, "");
  }
}

// The netmail folder of the sample holds 1, 2 and 17.MSG; above them every
// number up to 18 + count - 1 is taken by a directory or a dangling link
// named as a message, which the mail reader does not count.
void CrowdFolder(const HostTree& tree, int count) {
  for (int n = 18; n < 18 + count; ++n) {
    std::string path = tree.Netmail() + "/" + std::to_string(n) + ".MSG";
    int made = n % 2 ? mkdir(path.c_str(), 0755) : symlink("gone", path.c_str());
    ASSERT_EQ(made, 0) << path;
  }
}

// Waits for the child at most `seconds`; -1 (and the child killed) when it
// has not ended by then.
int WaitChildFor(pid_t pid, double seconds) {
  double end = NowSeconds() + seconds;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (NowSeconds() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    SleepSeconds(0.002);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(StressBreak, ASigtermWhileTheRunNumbersACrowdedFolderIsObeyedAtOnce) {
  HostTree tree;
  CrowdFolder(tree, 20000);
  const auto before = tree.Messages();
  const std::string written = tree.Netmail() + "/20018.MSG";
  // Each run starts from the same mailer files: a fax already in the
  // history would end the run before the numbering.
  const std::string history_path = tree.Host("c/FD/INBOUND.HIS");
  const std::string history = testing::ReadHostFile(history_path);
  double start = NowSeconds();
  ASSERT_EQ(WaitChildFor(StartChild(tree.Launch()), 10), 0);
  std::printf("an undisturbed run on the crowded folder takes %.0f ms\n", (NowSeconds() - start) * 1000);
  ASSERT_TRUE(std::filesystem::exists(written));
  for (double delay : {0.005, 0.02, 0.05}) {
    std::filesystem::remove(written);
    std::ofstream(history_path, std::ios::binary | std::ios::trunc) << history;
    pid_t pid = StartChild(tree.Launch());
    WaitUntilCatching(pid, SIGTERM);
    SleepSeconds(delay);
    double sent = NowSeconds();
    kill(pid, SIGTERM);
    int code = WaitChildFor(pid, 5);
    double took = NowSeconds() - sent;
    std::printf("SIGTERM %.0f ms into the run: exit %d after %.0f ms\n", delay * 1000, code, took * 1000);
    ASSERT_NE(code, -1) << "still running 5 s after the signal";
    EXPECT_LT(took, 0.5) << delay;
    EXPECT_EQ(HonestEnd(tree, before, code), "") << delay;
  }
}

}  // namespace
}  // namespace fc::stress
