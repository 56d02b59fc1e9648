// A full disk at every byte of every write of a whole run (on a disk that,
// like a real one, needs room only for bytes that make a file longer): the
// run must
// end with the exit code the program's table gives, the mailer's history
// files must hold their old bytes or exactly the new entry, the netmail
// folder must hold no partial message, and the next run must succeed.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "driver/text.h"
#include "stress/sample_run.h"
#include "stress/tracing_file_system.h"

namespace fc::stress {
namespace {

enum class Target { kReport, kHistory, kLastCaller, kMessage, kOther };

const char* TargetName(Target t) {
  switch (t) {
    case Target::kReport: return "report TEMP\\ZF.TMP";
    case Target::kHistory: return "history INBOUND.HIS";
    case Target::kLastCaller: return "last caller LASTCALL.FD";
    case Target::kMessage: return "netmail *.MSG";
    case Target::kOther: return "other";
  }
  return "?";
}

Target TargetOf(const Text& path) {
  Text p = UpperText(path);
  if (p.find("\\TEMP\\ZF") != Text::npos) return Target::kReport;
  if (p.find("INBOUND.HIS") != Text::npos) return Target::kHistory;
  if (p.find("LASTCALL.FD") != Text::npos) return Target::kLastCaller;
  if (p.find("NETMAIL") != Text::npos) return Target::kMessage;
  return Target::kOther;
}

// The writes of an undisturbed run and the files it leaves.
struct Baseline {
  std::vector<WriteNote> writes;
  std::string history_before, history_after, last_before, last_after;
  std::set<std::string> messages_before;
};

Baseline TakeBaseline() {
  Baseline b;
  SampleRun run;
  run.Lay();
  b.history_before = run.Bytes(kHistoryFile);
  b.last_before = run.Bytes(kLastCallerFile);
  auto names = run.Messages();
  b.messages_before = {names.begin(), names.end()};
  TracingFileSystem tracer(run.mem.fs);
  run.through = &tracer;
  EXPECT_EQ(run.Run(), 0) << run.mem.console.output;
  b.writes = tracer.writes;
  b.history_after = run.Bytes(kHistoryFile);
  b.last_after = run.Bytes(kLastCallerFile);
  return b;
}

// Every problem one faulted run shows; empty when it kept every promise.
std::vector<std::string> Problems(SampleRun& run, const Baseline& b, int expected_code) {
  std::vector<std::string> p;
  if (run.code != expected_code)
    p.push_back("exit code " + std::to_string(run.code) + ", expected " + std::to_string(expected_code));
  if (std::string e = ExitProblem(run.code, run.mem.console.output); !e.empty()) p.push_back(e);
  std::string his = run.Bytes(kHistoryFile);
  if (his != b.history_before && his != b.history_after)
    p.push_back("INBOUND.HIS holds " + std::to_string(his.size()) + " bytes, neither old nor new");
  std::string last = run.Bytes(kLastCallerFile);
  if (last != b.last_before && last != b.last_after) p.push_back("LASTCALL.FD is neither old nor new");
  if (std::string n = NetmailProblem(run, b.messages_before); !n.empty()) p.push_back(n);
  return p;
}

// The next run, on the disk the faulted one left (with room again).
std::string RerunProblem(const SampleRun& faulted) {
  SampleRun run;
  run.tree = Snapshot(faulted.mem.fs);
  run.Lay();
  auto names = run.Messages();
  std::set<std::string> before(names.begin(), names.end());
  if (run.Run() != 0) return "the next run ended with " + std::to_string(run.code) + ": " + run.mem.console.output;
  if (run.Messages().size() != before.size() + 1) return "the next run wrote no new message";
  return NetmailProblem(run, before);
}

// After a run whose netmail is out, the fax is announced: the next run
// finds it (in the history, or else in the netmail folder), ends with 163
// and writes no message.
std::string AnnouncedOnceProblem(const SampleRun& done) {
  SampleRun run;
  run.tree = Snapshot(done.mem.fs);
  run.Lay();
  auto before = run.Messages();
  if (run.Run() != 163) return "the run after a complete one ended with " + std::to_string(run.code);
  if (run.Messages() != before) return "the run after a complete one wrote a message";
  return "";
}

struct Tally {
  int positions = 0;
  std::map<int, int> codes;
  int broken = 0;
  int rerun_failed = 0;
  std::string first_problem;
};

// The exit code of a run whose disk holds `room` bytes: the first write
// that needs more room than is left runs short. The message's first write
// is its header: short there, the writer deletes the file and ends with
// 255; any other short write is run-time error 101.
int ExpectedCode(const std::vector<WriteNote>& writes, int64_t room) {
  int64_t used = 0;
  bool header = true;
  for (const WriteNote& w : writes) {
    bool message = TargetOf(w.path) == Target::kMessage;
    used += static_cast<int64_t>(w.grows);
    if (used > room) return message && header ? 255 : 101;
    if (message) header = false;
  }
  return 0;
}

TEST(DiskFull, AtEveryByteOfEveryWriteTheRunEndsCleanlyAndLeavesWholeFiles) {
  Baseline b = TakeBaseline();
  ASSERT_FALSE(b.writes.empty());
  std::map<Target, Tally> tallies;
  const size_t original_messages = [] {
    SampleRun fresh;
    fresh.Lay();
    return fresh.Messages().size();
  }();
  int64_t before = 0;
  for (const WriteNote& w : b.writes) {
    Target target = TargetOf(w.path);
    // A write that only rewrites bytes needs no room: the disk is full when
    // it comes, and the run fails at the next write that needs room.
    for (size_t at = 0; at < std::max<size_t>(w.grows, 1); ++at) {
      int64_t room = before + static_cast<int64_t>(at);
      SampleRun run;
      run.Lay();
      TracingFileSystem disk(run.mem.fs);
      run.through = &disk;
      run.mem.fs.disk_free = room;
      run.Run();
      Tally& t = tallies[target];
      ++t.positions;
      ++t.codes[run.code];
      auto problems = Problems(run, b, ExpectedCode(b.writes, room));
      if (!problems.empty()) {
        ++t.broken;
        if (t.first_problem.empty())
          t.first_problem = "byte " + std::to_string(at) + " of a " + std::to_string(w.asked) + "-byte write to " +
                            w.path + ": " + problems.front();
      }
      const bool published = run.Messages().size() > original_messages;
      std::string rerun = published ? AnnouncedOnceProblem(run) : RerunProblem(run);
      if (!rerun.empty()) {
        ++t.rerun_failed;
        if (t.first_problem.empty()) t.first_problem = w.path + ": " + rerun;
      }
    }
    before += static_cast<int64_t>(w.grows);
  }
  std::printf("%-26s %9s  %-22s %7s %7s\n", "file written", "positions", "exit codes (count)", "broken", "rerun!");
  for (auto& [target, t] : tallies) {
    std::string codes;
    for (auto& [code, n] : t.codes) codes += std::to_string(code) + "(" + std::to_string(n) + ") ";
    std::printf("%-26s %9d  %-22s %7d %7d\n", TargetName(target), t.positions, codes.c_str(), t.broken,
                t.rerun_failed);
    EXPECT_EQ(t.broken + t.rerun_failed, 0) << TargetName(target) << ": " << t.first_problem;
  }
  EXPECT_EQ(tallies.count(Target::kOther), 0u) << "a write to a file this test does not know";
  for (Target t : {Target::kReport, Target::kHistory, Target::kLastCaller, Target::kMessage})
    EXPECT_GT(tallies[t].positions, 0) << TargetName(t) << " was never written";
}

}  // namespace
}  // namespace fc::stress
