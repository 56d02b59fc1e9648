// The real program on a host that is not as it should be, where the
// program itself must end soundly: files held for good (also under a
// whole-file flock), files refused for good, two runs of one task at
// once, a task text that climbs out of TEMP, message numbers at their end,
// work files left by killed runs, names only a rename finds taken. Each
// case is a whole run with a time bound; no wait goes beyond its
// documented bound, the mailer's files hold only whole records and no
// message is cut short.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "mailer_files.h"
#include "stress/host_tree.h"
#include "testing/lock_holder.h"
#include "testing/run_binary.h"

namespace fc {
namespace {

using Clock = std::chrono::steady_clock;
using stress::HostTree;
using stress::kHistoryEntrySize;

struct TimedRun {
  testing::RunResult result;
  double seconds = 0;
};

TimedRun RunOn(const HostTree& tree, std::vector<std::string> args = {"D:\\ZFAX", "-H", "-L", "-N"},
               std::map<std::string, std::string> env = {}) {
  testing::RunOptions options;
  options.args = std::move(args);
  options.env = {{"FAXCRIER_DRIVES", tree.drives}, {"FD", "C:\\FD"}};
  for (auto& [k, v] : env) options.env[k] = v;
  options.cwd = tree.dir.path();
  options.timeout_seconds = 40;
  auto start = Clock::now();
  TimedRun run;
  run.result = testing::RunProgram(options);
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return run;
}

std::set<std::string> NewMessages(const HostTree& tree, const std::set<std::string>& before) {
  std::set<std::string> fresh;
  for (const std::string& name : tree.Messages())
    if (!before.count(name)) fresh.insert(name);
  return fresh;
}

std::vector<std::string> WorkFiles(const HostTree& tree) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(tree.Netmail())) {
    std::string n = e.path().filename().string();
    if (n.size() > 4 && n.substr(n.size() - 4) == ".TMP") names.push_back(n);
  }
  return names;
}

// The lock budget with another program's whole-file flock on ZFAX.CFG:
// the host's gate waits a moment in every attempt, and that moment is
// part of the 500 ms step, so 31 refusals take 15.5 s (21.8 s before).
TEST(HostileProgram, TheLockBudgetUnderAWholeFileFlockIsFifteenAndAHalfSeconds) {
  HostTree tree;
  testing::LockHolder holder(tree.Host("d/ZFAX/ZFAX.CFG"), {.markers = {}, .whole_file_flock = true});
  ASSERT_TRUE(holder.ok());
  TimedRun run = RunOn(tree);
  std::printf("31 refusals under a whole-file flock: exit %d after %.2f s\n", run.result.exit_code, run.seconds);
  EXPECT_EQ(run.result.exit_code, 162) << run.result.out;
  EXPECT_NE(run.result.out.find("■ File is looked ! - Please try again later\n"), std::string::npos);
  EXPECT_GE(run.seconds, 15.0);
  EXPECT_LT(run.seconds, 16.8);
  EXPECT_NE(run.result.err.find("faxcrier: D:\\ZFAX\\ZFAX.CFG (" + tree.Host("d/ZFAX/ZFAX.CFG") +
                                ") is held by another program"),
            std::string::npos)
      << run.result.err;
}

// A history file refused for good (here read-only, which refuses writing
// even to root): its entry is given up at once, the rest of the run is
// done, and exit code 1 tells the batch; standard error says which file.
TEST(HostileProgram, AMailerFileRefusedForGoodCostsItsEntryNotTheNetmailAndEndsWith1) {
  for (const char* file : {"c/FD/INBOUND.HIS", "c/FD/LASTCALL.FD"}) {
    HostTree tree;
    auto before = tree.Messages();
    const std::string bytes = testing::ReadHostFile(tree.Host(file));
    ASSERT_EQ(chmod(tree.Host(file).c_str(), 0444), 0);
    TimedRun run = RunOn(tree);
    EXPECT_EQ(run.result.exit_code, 1) << file << run.result.out;
    EXPECT_LT(run.seconds, 3.0) << file;
    EXPECT_EQ(testing::ReadHostFile(tree.Host(file)), bytes);
    ASSERT_EQ(NewMessages(tree, before).size(), 1u) << file;
    EXPECT_EQ(tree.NetmailProblem(before), "");
    EXPECT_FALSE(testing::HostFileExists(tree.Host("d/ZFAX/TEMP/ZF.TMP")));
    std::smatch line;
    EXPECT_TRUE(std::regex_search(run.result.err, line, std::regex("faxcrier: [^\n]*\\(" + tree.Host(file) +
                                                                   "\\) cannot be opened: [^\n]+; its entry")))
        << run.result.err;
    std::printf("%s read-only: exit %d after %.2f s; %s", file, run.result.exit_code, run.seconds,
                run.result.err.c_str());
  }
}

// Runs of one task share TEMP\ZF<task>.TMP: the report is held from its
// creation until the run is done with it, so the second run waits and
// every run announces its fax with the whole report.
void RunsAtOnce(int rounds, int runs, const char* task, double* slowest, int* failures, int* problems) {
  samples::DosTree system = samples::StandardSampleSystem();
  if (task) {
    system.Put(std::string("C:\\FD\\INB") + task + ".HIS", "");
    system.Put(std::string("C:\\FD\\LASTC") + task + ".FD", samples::BuildLastCallerFile());
  }
  HostTree tree(system);
  const std::string history = tree.Host(std::string("c/FD/") + (task ? std::string("INB") + task : "INBOUND") + ".HIS");
  // Every other run without -H: those all announce the fax and contend for
  // the report with the runs of -H, of which one at most enters it in the
  // history; the other -H runs find it there, or find the netmail that a
  // run without -H wrote for it, and write nothing (163). Each round is a
  // new fax.
  size_t entries = 0;
  for (int round = 0; round < rounds; ++round) {
    if (round > 0) tree.NextFax();
    auto before = tree.Messages();
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> pids;
    for (int i = 0; i < runs; ++i) {
      stress::ChildLaunch launch =
          i % 2 == 0 ? tree.Launch() : tree.Launch({"D:\\ZFAX", "-L", "-N"});
      if (task) launch.env["TASK"] = task;
      launch.gate = gate[0];
      launch.gate_writer = gate[1];
      pids.push_back(stress::StartChild(launch));
    }
    close(gate[0]);
    double start = stress::NowSeconds();
    close(gate[1]);
    int announced_once = 0;
    for (int i = 0; i < runs; ++i) {
      int code = stress::WaitChild(pids[i]);
      if (i % 2 == 0 && code == 163) continue;
      if (i % 2 == 0) ++announced_once;
      EXPECT_EQ(code, 0) << "round " << round << " run " << i;
      if (code != 0) ++*failures;
    }
    EXPECT_LE(announced_once, 1) << "round " << round;
    entries += static_cast<size_t>(announced_once);
    const size_t expected = static_cast<size_t>(runs / 2 + announced_once);
    *slowest = std::max(*slowest, stress::NowSeconds() - start);
    auto fresh = NewMessages(tree, before);
    EXPECT_EQ(fresh.size(), expected) << "round " << round;
    std::string problem = tree.NetmailProblem(before);
    EXPECT_EQ(problem, "") << "round " << round;
    if (!problem.empty() || fresh.size() != expected) ++*problems;
    EXPECT_EQ(testing::ReadHostFile(history).size(), entries * kHistoryEntrySize);
    EXPECT_TRUE(WorkFiles(tree).empty()) << "round " << round;
    EXPECT_FALSE(testing::HostFileExists(tree.Host(std::string("d/ZFAX/TEMP/ZF") + (task ? task : "") + ".TMP")));
  }
}

TEST(HostileProgram, TwentyPairsOfRunsOfOneTaskAllAnnounceTheirFaxWhole) {
  double slowest = 0;
  int failures = 0, problems = 0;
  RunsAtOnce(20, 2, "7", &slowest, &failures, &problems);
  std::printf("20 pairs of TASK=7: %d failed runs, %d rounds with a missing or cut message, slowest pair %.2f s\n",
              failures, problems, slowest);
}

TEST(HostileProgram, ThirtyTwoRunsWithoutATaskAllAnnounceTheirFaxWhole) {
  double slowest = 0;
  int failures = 0, problems = 0;
  RunsAtOnce(1, 32, nullptr, &slowest, &failures, &problems);
  std::printf("32 runs without TASK at once: %d failed runs, %d rounds with a missing or cut message, all done "
              "after %.2f s\n",
              failures, problems, slowest);
}

// A TASK text that climbs out of TEMP, long enough that the cut at 79
// characters would take ".TMP" off: it once made the report replace
// ZFAXIN.LOG. Now the run ends with 1 before it writes anything.
TEST(HostileProgram, ATaskTextThatClimbsOutOfTempWritesNothing) {
  HostTree tree;
  auto before = tree.Messages();
  const std::string log = testing::ReadHostFile(tree.Host("d/ZFAX/ZFAXIN.LOG"));
  const std::string tail = "\\..\\..\\ZFAXIN.LOG";
  std::string task;
  while (std::string("D:\\ZFAX\\TEMP\\ZF").size() + task.size() + tail.size() < 79) task += "\\";
  task += tail;
  TimedRun run = RunOn(tree, {"D:\\ZFAX", "-H", "-L", "-N"}, {{"TASK", task}});
  EXPECT_EQ(run.result.exit_code, 1) << run.result.out;
  EXPECT_NE(run.result.out.find("■ TASK " + task + " cannot be part of a file name\n"), std::string::npos)
      << run.result.out;
  EXPECT_EQ(testing::ReadHostFile(tree.Host("d/ZFAX/ZFAXIN.LOG")), log);
  EXPECT_TRUE(std::filesystem::is_empty(tree.Host("d/ZFAX/TEMP")));
  EXPECT_EQ(tree.Messages(), before);
  EXPECT_EQ(testing::ReadHostFile(tree.Host("c/FD/INBOUND.HIS")), "");
}

// Message numbers end at 32767: above it the lowest free number is taken
// (the sample folder holds 1, 2 and 17), never a negative one.
TEST(HostileProgram, AboveMessageNumber32767TheLowestFreeNumberIsWritten) {
  for (const char* highest : {"32767.MSG", "$7FFF.MSG"}) {
    HostTree tree;
    testing::WriteHostFile(tree.Netmail() + "/" + highest, testing::ReadHostFile(tree.Netmail() + "/17.MSG"));
    auto before = tree.Messages();
    TimedRun run = RunOn(tree);
    EXPECT_EQ(run.result.exit_code, 0) << run.result.out;
    EXPECT_EQ(NewMessages(tree, before), (std::set<std::string>{"3.MSG"})) << highest;
    EXPECT_EQ(tree.NetmailProblem(before), "");
  }
}

// A work file that nobody holds was left by a killed run: its number is
// used again. One that another run holds is passed.
TEST(HostileProgram, AWorkFileLeftByAKilledRunGivesItsNumberBack) {
  for (bool held : {false, true}) {
    HostTree tree;
    auto before = tree.Messages();
    const std::string work = tree.Netmail() + "/18.TMP";
    testing::WriteHostFile(work, std::string(200, 'x'));
    std::optional<testing::LockHolder> holder;
    if (held) {
      holder.emplace(work, testing::HoldOptions{.markers = {0, 1, 3}});
      ASSERT_TRUE(holder->ok());
    }
    TimedRun run = RunOn(tree);
    EXPECT_EQ(run.result.exit_code, 0) << run.result.out;
    EXPECT_EQ(NewMessages(tree, before), (std::set<std::string>{held ? "19.MSG" : "18.MSG"})) << held;
    EXPECT_EQ(testing::HostFileExists(work), held);
    EXPECT_EQ(tree.NetmailProblem(before), "");
  }
}

// A dangling symlink 18.MSG: the folder's search does not show it, the
// rename finds the name taken and the message becomes 19.MSG; -DEBUG
// names 19.MSG, the message the run wrote.
TEST(HostileProgram, DebugNamesTheMessageTheRunWrote) {
  HostTree tree;
  auto before = tree.Messages();
  ASSERT_EQ(symlink("/nonexistent/target", (tree.Netmail() + "/18.MSG").c_str()), 0);
  TimedRun run = RunOn(tree, {"D:\\ZFAX", "-N", "-DEBUG"});
  EXPECT_EQ(run.result.exit_code, 0) << run.result.out;
  EXPECT_NE(run.result.out.find("Creating NetMail:   C:\\FD\\NETMAIL\\19.MSG, Flags:"), std::string::npos)
      << run.result.out;
  EXPECT_TRUE(testing::HostFileExists(tree.Netmail() + "/19.MSG"));
  EXPECT_TRUE(std::filesystem::is_symlink(tree.Netmail() + "/18.MSG"));
}

// Two places that meet error 5 name two places: the run-time error line
// carries the caller of the checking helper, not the helper.
TEST(HostileProgram, TwoPlacesThatMeetTheSameErrorGiveTwoAddresses) {
  std::vector<std::string> places;
  for (const char* directory_instead : {"d/ZFAX/TEMP/ZF.TMP", "d/ZFAX/ZFAXIN.LOG"}) {
    HostTree tree;
    std::filesystem::remove(tree.Host(directory_instead));
    std::filesystem::create_directories(tree.Host(directory_instead));
    TimedRun run = RunOn(tree);
    EXPECT_EQ(run.result.exit_code, 5) << run.result.out;
    std::smatch line;
    ASSERT_TRUE(std::regex_search(run.result.out, line, std::regex("Runtime error 005 at ([0-9A-F]{4}:[0-9A-F]{4})\\.")))
        << run.result.out;
    places.push_back(line[1]);
    std::printf("a directory at %s: Runtime error 005 at %s\n", directory_instead, places.back().c_str());
  }
  EXPECT_NE(places[0], places[1]);
}

// After a run-time error of a file operation, standard error says what
// the run did to which file, with the DOS path and the host path.
TEST(HostileProgram, ARuntimeErrorNamesTheFileItMetOnStandardError) {
  HostTree tree;
  std::filesystem::remove_all(tree.Host("d/ZFAX/TEMP"));
  TimedRun run = RunOn(tree);
  EXPECT_EQ(run.result.exit_code, 3) << run.result.out;
  const std::string expected =
      "faxcrier: creating D:\\ZFAX\\TEMP\\ZF.TMP (" + tree.Host("d/ZFAX/TEMP/ZF.TMP") + "): ";
  EXPECT_NE(run.result.err.find(expected), std::string::npos) << run.result.err;
  EXPECT_EQ(run.result.out.find("faxcrier:"), std::string::npos);  // the DOS console keeps its own texts
  std::printf("TEMP missing: %s", run.result.err.c_str());
}

}  // namespace
}  // namespace fc
