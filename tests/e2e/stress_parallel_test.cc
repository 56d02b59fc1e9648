// Sixteen tasks of a multi-line system finishing their faxes at the same
// moment: one sample system, one netmail folder and one setup file for
// all, each task with its own fax directory (D:\ZF<task>, a copy of the
// sample's), inbound history and last-caller file. Every round (a new fax
// on each line) must leave sixteen new, complete messages (none replaced)
// and each task's own history entry. (Lines that share one fax directory
// announce its newest fax once between them.)
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "fax_files.h"
#include "mailer_files.h"
#include "stress/host_tree.h"

namespace fc::stress {
namespace {

constexpr int kTasks = 16;
constexpr int kRounds = 20;

std::string FaxDirectory(int task) { return "ZF" + std::to_string(task); }

samples::DosTree MultiLineSystem() {
  samples::DosTree tree = samples::StandardSampleSystem();
  const std::map<std::string, samples::SampleFile> files = tree.files;
  for (int task = 1; task <= kTasks; ++task) {
    const std::string dir = "D:\\" + FaxDirectory(task);
    for (const auto& [path, file] : files)
      if (path.starts_with("D:\\ZFAX\\")) tree.Put(dir + path.substr(7), file.bytes, file.attributes);
    tree.Put(dir + "\\ZFAX.CFG", samples::BuildFaxConfig(0x0310, dir));
    tree.Dir(dir + "\\TEMP");
    tree.Put("C:\\FD\\INB" + std::to_string(task) + ".HIS", "");
    tree.Put("C:\\FD\\LASTC" + std::to_string(task) + ".FD", samples::BuildLastCallerFile());
  }
  return tree;
}

std::map<std::string, std::string> MessageBytes(const HostTree& tree) {
  std::map<std::string, std::string> bytes;
  for (const std::string& name : tree.Messages()) bytes[name] = testing::ReadHostFile(tree.Netmail() + "/" + name);
  return bytes;
}

TEST(StressParallel, SixteenTasksAtOnceWriteSixteenWholeMessagesAndTheirOwnHistory) {
  HostTree tree(MultiLineSystem());
  const std::string last_before = samples::BuildLastCallerFile();
  double slowest = 0, total = 0;
  int failures = 0;
  for (int round = 1; round <= kRounds; ++round) {
    if (round > 1)  // each round a fax of its own on each line: -H announces each once
      for (int task = 1; task <= kTasks; ++task) tree.NextFax("d/" + FaxDirectory(task) + "/ZFAXIN.LOG");
    auto before = MessageBytes(tree);
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::map<int, pid_t> pids;
    for (int task = 1; task <= kTasks; ++task) {
      ChildLaunch launch = tree.Launch({"D:\\" + FaxDirectory(task), "-H", "-L", "-N"});
      launch.env["TASK"] = std::to_string(task);
      launch.gate = gate[0];
      launch.gate_writer = gate[1];
      pids[task] = StartChild(launch);
    }
    close(gate[0]);
    double start = NowSeconds();
    close(gate[1]);  // all sixteen start now
    for (auto& [task, pid] : pids) {
      int code = WaitChild(pid);
      EXPECT_EQ(code, 0) << "round " << round << " task " << task;
      if (code != 0) ++failures;
    }
    double took = NowSeconds() - start;
    slowest = std::max(slowest, took);
    total += took;

    auto after = MessageBytes(tree);
    int fresh = 0;
    for (auto& [name, bytes] : after) {
      auto old = before.find(name);
      if (old != before.end()) {
        EXPECT_EQ(bytes, old->second) << name << " was replaced in round " << round;
        continue;
      }
      ++fresh;
      EXPECT_EQ(FaxMessageProblem(bytes), "") << name << " in round " << round;
    }
    EXPECT_EQ(fresh, kTasks) << "round " << round;
    // No work file is left behind to keep a number from use.
    for (const auto& e : std::filesystem::directory_iterator(tree.Netmail()))
      EXPECT_NE(e.path().extension(), ".TMP") << e.path() << " in round " << round;
    for (int task = 1; task <= kTasks; ++task) {
      std::string his = testing::ReadHostFile(tree.Host("c/FD/INB" + std::to_string(task) + ".HIS"));
      ASSERT_EQ(his.size(), static_cast<size_t>(round) * kHistoryEntrySize) << "task " << task;
      EXPECT_EQ(static_cast<uint8_t>(his[his.size() - kHistoryEntrySize + 89]), task) << "task byte of task " << task;
      std::string last = testing::ReadHostFile(tree.Host("c/FD/LASTC" + std::to_string(task) + ".FD"));
      EXPECT_NE(last, last_before) << "LASTC" << task << ".FD unchanged";
      EXPECT_EQ(last.size(), last_before.size());
    }
  }
  std::printf("%d rounds of %d tasks: %zu messages in the folder, %d failed runs, a round took %.1f ms on average, "
              "%.1f ms at most\n",
              kRounds, kTasks, tree.Messages().size(), failures, total / kRounds * 1000, slowest * 1000);
}

}  // namespace
}  // namespace fc::stress
