// Whole runs of the real program ended at random moments: by SIGKILL
// (nothing runs after it) and by SIGINT / SIGTERM (noted and acted on at
// the next console operation or wait). Whatever the moment, the netmail
// folder holds only complete messages, the inbound history only whole
// entries and at most one torn tail, the last caller its old or its new
// record, and the next run succeeds: it announces the fax, or finds the
// fax announced (its entry in the history, its netmail out) and writes
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "stress/host_tree.h"
#include "testing/lock_holder.h"

namespace fc::stress {
namespace {

// What an undisturbed run writes into the mailer's files.
struct Expected {
  std::string history_entry;
  std::string last_before, last_after;
  double run_seconds = 0;  // median length of a whole run
};

const Expected& Reference() {
  static const Expected expected = [] {
    Expected e;
    std::vector<double> lengths;
    for (int i = 0; i < 5; ++i) {
      HostTree tree;
      e.last_before = testing::ReadHostFile(tree.Host("c/FD/LASTCALL.FD"));
      double start = NowSeconds();
      int code = WaitChild(StartChild(tree.Launch()));
      lengths.push_back(NowSeconds() - start);
      EXPECT_EQ(code, 0);
      e.history_entry = testing::ReadHostFile(tree.Host("c/FD/INBOUND.HIS"));
      e.last_after = testing::ReadHostFile(tree.Host("c/FD/LASTCALL.FD"));
    }
    std::sort(lengths.begin(), lengths.end());
    e.run_seconds = lengths[lengths.size() / 2];
    EXPECT_EQ(e.history_entry.size(), kHistoryEntrySize);
    return e;
  }();
  return expected;
}

struct Outcome {
  int trials = 0;
  std::map<int, int> codes;  // exit code (128 + signal when killed)
  int new_message = 0, torn_history = 0, last_changed = 0;
  int broken = 0, rerun_failed = 0;
  std::string first_problem;
};

std::string LeftoverProblem(const HostTree& tree, const std::set<std::string>& before, const Expected& e) {
  if (std::string p = tree.NetmailProblem(before); !p.empty()) return p;
  if (std::string p = HistoryProblem(testing::ReadHostFile(tree.Host("c/FD/INBOUND.HIS")), e.history_entry);
      !p.empty())
    return "INBOUND.HIS: " + p;
  std::string last = testing::ReadHostFile(tree.Host("c/FD/LASTCALL.FD"));
  if (last != e.last_before && last != e.last_after) return "LASTCALL.FD is neither old nor new";
  return "";
}

// One trial: start a run, send `sig` after `delay` seconds, check what it
// left, then run again undisturbed and check that too.
void Trial(int sig, double delay, Outcome& out) {
  const Expected& e = Reference();
  HostTree tree;
  auto before = tree.Messages();
  pid_t pid = StartChild(tree.Launch());
  // Before its handlers are in place (while the loader runs) a break ends
  // any process by the signal's default; the moments count from there.
  if (sig != SIGKILL) WaitUntilCatching(pid, sig);
  SleepSeconds(delay);
  kill(pid, sig);
  int code = WaitChild(pid);
  ++out.trials;
  ++out.codes[code];
  std::string problem;
  if (sig == SIGKILL ? (code != 0 && code != 128 + SIGKILL) : (code != 0 && code != 255))
    problem = "exit code " + std::to_string(code);
  if (problem.empty()) problem = LeftoverProblem(tree, before, e);
  if (tree.Messages().size() > before.size()) ++out.new_message;
  if (testing::ReadHostFile(tree.Host("c/FD/INBOUND.HIS")).size() % kHistoryEntrySize != 0) ++out.torn_history;
  if (testing::ReadHostFile(tree.Host("c/FD/LASTCALL.FD")) != e.last_before) ++out.last_changed;
  if (!problem.empty()) {
    ++out.broken;
    if (out.first_problem.empty()) out.first_problem = "after " + std::to_string(delay * 1000) + " ms: " + problem;
  }
  // A run whose netmail is out had announced the fax (its history entry
  // goes in only behind it): the next run finds it, in the history or in
  // the netmail folder, and writes nothing, 163. Any other run left the
  // fax to the next one.
  auto after_kill = tree.Messages();
  std::string history = testing::ReadHostFile(tree.Host("c/FD/INBOUND.HIS"));
  bool entered = history.size() >= kHistoryEntrySize &&
                 history.substr(history.size() / kHistoryEntrySize * kHistoryEntrySize - kHistoryEntrySize,
                                kHistoryEntrySize) == e.history_entry;
  bool announced = after_kill.size() == before.size() + 1;
  std::string rerun_problem;
  if (entered && !announced) rerun_problem = "INBOUND.HIS holds the fax, no netmail";
  int expected = announced ? 163 : 0;
  int rerun = WaitChild(StartChild(tree.Launch()));
  if (rerun_problem.empty() && rerun != expected)
    rerun_problem = "the next run ended with " + std::to_string(rerun) + ", not " + std::to_string(expected);
  if (rerun_problem.empty()) rerun_problem = tree.NetmailProblem(after_kill);
  if (rerun_problem.empty() && tree.Messages().size() != after_kill.size() + (announced ? 0 : 1))
    rerun_problem = announced ? "the next run wrote a message for an announced fax" : "the next run wrote no new message";
  if (!rerun_problem.empty()) {
    ++out.rerun_failed;
    if (out.first_problem.empty()) out.first_problem = rerun_problem;
  }
}

void Report(const char* title, const Outcome& o) {
  std::string codes;
  for (auto& [code, n] : o.codes) codes += std::to_string(code) + "(" + std::to_string(n) + ") ";
  std::printf("%-8s trials %4d  exit codes %-26s new msg %4d  torn his %3d  lastcall new %4d  broken %3d  rerun! %3d\n",
              title, o.trials, codes.c_str(), o.new_message, o.torn_history, o.last_changed, o.broken,
              o.rerun_failed);
}

// Moments spread over a whole run and a little beyond it.
std::vector<double> Moments(unsigned seed, int n) {
  double span = std::max(Reference().run_seconds * 1.2, 0.002);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> at(0.0, span);
  std::vector<double> moments;
  for (int i = 0; i < n; ++i) moments.push_back(at(rng));
  return moments;
}

TEST(StressKill, SigkillAtRandomMomentsLeavesOnlyWholeFilesAndTheNextRunSucceeds) {
  std::printf("a whole run takes %.1f ms\n", Reference().run_seconds * 1000);
  Outcome out;
  double deadline = NowSeconds() + 50;  // a guard for a very slow machine
  for (double delay : Moments(20261222, 210)) {
    if (NowSeconds() > deadline) break;
    Trial(SIGKILL, delay, out);
  }
  Report("SIGKILL", out);
  EXPECT_GE(out.trials, 200);
  EXPECT_EQ(out.broken + out.rerun_failed, 0) << out.first_problem;
}

TEST(StressKill, SigintAndSigtermEndTheRunWith255AndLeaveOnlyWholeFiles) {
  for (int sig : {SIGINT, SIGTERM}) {
    Outcome out;
    double deadline = NowSeconds() + 25;  // a guard for a very slow machine
    for (double delay : Moments(sig * 7919u, 40)) {
      if (NowSeconds() > deadline) break;
      Trial(sig, delay, out);
    }
    Report(sig == SIGINT ? "SIGINT" : "SIGTERM", out);
    EXPECT_GE(out.trials, 20);
    EXPECT_EQ(out.broken + out.rerun_failed, 0) << out.first_problem;
  }
}

TEST(StressKill, ABreakWhileWaitingForALockedConfigurationEndsTheRunWithinOneWait) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    HostTree tree;
    auto before = tree.Messages();
    testing::LockHolder holder(tree.Host("d/ZFAX/ZFAX.CFG"), {.markers = {0, 2}});
    ASSERT_TRUE(holder.ok());
    pid_t pid = StartChild(tree.Launch());
    SleepSeconds(1.2);  // a few 500 ms waits into the lock retries
    double sent = NowSeconds();
    kill(pid, sig);
    int code = WaitChild(pid);
    double took = NowSeconds() - sent;
    holder.Release();
    std::printf("break %d during the lock wait: exit %d after %.0f ms\n", sig, code, took * 1000);
    EXPECT_EQ(code, 255);
    EXPECT_LT(took, 0.6);
    EXPECT_EQ(tree.Messages(), before);
    EXPECT_EQ(testing::ReadHostFile(tree.Host("c/FD/INBOUND.HIS")), "");
    EXPECT_EQ(testing::ReadHostFile(tree.Host("c/FD/LASTCALL.FD")), Reference().last_before);
  }
}

}  // namespace
}  // namespace fc::stress
