// Every file operation of a whole run failing in turn (the nth open,
// create, read, write, seek, size, flush, close, delete or rename of each
// file the run touches): the run ends with an exit code of the program's
// table, the mailer's history files hold their old bytes or exactly the
// new entry, the netmail folder holds no partial message, and the next run
// succeeds: it announces the fax, or, when the failed run had announced it
// already (its entry in the history), finds it there and writes nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "driver/text.h"
#include "mailer/announced_once.h"
#include "stress/sample_run.h"
#include "stress/tracing_file_system.h"

namespace fc::stress {
namespace {

using Op = MemoryFileSystem::Op;

const char* OpName(Op op) {
  switch (op) {
    case Op::kOpen: return "open";
    case Op::kCreate: return "create";
    case Op::kRead: return "read";
    case Op::kWrite: return "write";
    case Op::kSeek: return "seek";
    case Op::kSize: return "size";
    case Op::kFlush: return "flush";
    case Op::kTruncate: return "truncate";
    case Op::kClose: return "close";
    case Op::kDelete: return "delete";
    case Op::kRename: return "rename";
    case Op::kSearch: return "search";
  }
  return "?";
}

// The files of a run, by a part of their upper-case path.
constexpr const char* kFiles[] = {"ZFAX.CFG", "ZFAXIN.LOG", "SETUP.FD", "\\TEMP\\ZF", "INBOUND.HIS", "LASTCALL.FD",
                                  "\\NETMAIL\\"};

struct Tally {
  int runs = 0;
  std::map<int, int> codes;
  int broken = 0;
  std::string first_problem;
};

TEST(FailedOperation, EveryOperationOfEveryFileFailingInTurnLeavesWholeFiles) {
  // The operations an undisturbed run does, counted per file.
  std::map<std::pair<Op, std::string>, int> counts;
  std::string history_before, history_after, last_before, last_after;
  std::set<std::string> messages_before;
  {
    SampleRun run;
    run.Lay();
    history_before = run.Bytes(kHistoryFile);
    last_before = run.Bytes(kLastCallerFile);
    auto names = run.Messages();
    messages_before = {names.begin(), names.end()};
    TracingFileSystem tracer(run.mem.fs);
    run.through = &tracer;
    ASSERT_EQ(run.Run(), 0) << run.mem.console.output;
    for (auto& [op, path] : tracer.ops)
      for (const char* part : kFiles)
        if (UpperText(path).find(part) != std::string::npos) ++counts[{op, part}];
    history_after = run.Bytes(kHistoryFile);
    last_after = run.Bytes(kLastCallerFile);
  }

  std::map<std::pair<Op, std::string>, Tally> tallies;
  for (auto& [key, count] : counts) {
    auto [op, part] = key;
    for (DosError error : {op == Op::kWrite ? dos::kDiskWrite : dos::kAccessDenied, dos::kInvalidHandle}) {
      for (int nth = 1; nth <= count; ++nth) {
        SampleRun run;
        run.Lay();
        run.mem.fs.FailNth(op, part, nth, error);
        run.Run();
        Tally& t = tallies[key];
        ++t.runs;
        ++t.codes[run.code];
        std::string problem = ExitProblem(run.code, run.mem.console.output);
        if (run.endless_wait) problem = "the run waited without end";
        std::string his = run.Bytes(kHistoryFile);
        if (problem.empty() && his != history_before && his != history_after)
          problem = "INBOUND.HIS is neither old nor new";
        std::string last = run.Bytes(kLastCallerFile);
        if (problem.empty() && last != last_before && last != last_after) problem = "LASTCALL.FD is neither old nor new";
        if (problem.empty()) problem = NetmailProblem(run, messages_before);
        // A run whose netmail is out announced the fax (an entry entered in
        // the history only behind it): the next run finds it, in the
        // history or in the netmail folder, and writes nothing. Any other
        // run left the fax to the next one, which announces it.
        bool announced = run.Messages().size() == messages_before.size() + 1;
        if (problem.empty() && his == history_after && !announced)
          problem = "INBOUND.HIS holds the fax but no netmail was written";
        if (problem.empty()) {
          SampleRun next;
          next.tree = Snapshot(run.mem.fs);
          next.Lay();
          auto names = next.Messages();
          auto disk = next.mem.fs.AllFiles();
          int expected = announced ? kExitAnnouncedBefore : 0;
          if (next.Run() != expected)
            problem = "the next run ended with " + std::to_string(next.code) + ", not " + std::to_string(expected);
          else if (announced && next.mem.fs.AllFiles() != disk) problem = "the next run wrote for an announced fax";
          else if (!announced && next.Messages().size() != names.size() + 1) problem = "the next run wrote no new message";
        }
        if (!problem.empty()) {
          ++t.broken;
          if (t.first_problem.empty())
            t.first_problem = std::string(OpName(op)) + " #" + std::to_string(nth) + " of " + part + " failing with " +
                              std::to_string(error) + ": " + problem;
        }
      }
    }
  }
  std::printf("%-8s %-13s %5s  %-34s %6s\n", "op", "file", "runs", "exit codes (count)", "broken");
  for (auto& [key, t] : tallies) {
    std::string codes;
    for (auto& [code, n] : t.codes) codes += std::to_string(code) + "(" + std::to_string(n) + ") ";
    std::printf("%-8s %-13s %5d  %-34s %6d\n", OpName(key.first), key.second.c_str(), t.runs, codes.c_str(), t.broken);
    EXPECT_EQ(t.broken, 0) << t.first_problem;
  }
}

}  // namespace
}  // namespace fc::stress
