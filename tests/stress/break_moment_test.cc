// Whole in-memory runs with a Ctrl-Break arriving at every moment: at each
// file operation of the run in turn, and at each turn of the numbering's
// loops. A run ends with "^C" and 255 only when it has not announced the
// fax; once the netmail has its name it finishes with the code it earns.
#include <gtest/gtest.h>

#include <string>

#include "platform/ascii.h"
#include "stress/sample_run.h"
#include "testing/memory_decorator.h"

namespace fc::stress {
namespace {

// Passes every call on, and a break arrives during the nth of them.
class BreakAtOperation : public testing::MemoryDecorator {
 public:
  BreakAtOperation(MemoryFileSystem& inner, bool* break_flag, int nth)
      : MemoryDecorator(inner), flag_(break_flag), nth_(nth) {}
  int count = 0;

  DosError DoOpen(const Text& p, uint8_t m, FileHandle* h) override { return Tick(inner_.Open(p, m, h)); }
  DosError DoCreate(const Text& p, uint8_t m, FileHandle* h) override { return Tick(inner_.Create(p, m, h)); }
  DosError DoCreateNew(const Text& p, uint8_t m, FileHandle* h) override { return Tick(inner_.CreateNew(p, m, h)); }
  DosError DoRead(FileHandle h, void* b, size_t n, size_t* got) override { return Tick(inner_.Read(h, b, n, got)); }
  DosError DoWrite(FileHandle h, const void* d, size_t n, size_t* put) override {
    return Tick(inner_.Write(h, d, n, put));
  }
  DosError DoSeek(FileHandle h, int64_t pos) override { return Tick(inner_.Seek(h, pos)); }
  DosError DoSize(FileHandle h, int64_t* size) override { return Tick(inner_.Size(h, size)); }
  DosError DoFlush(FileHandle h) override { return Tick(inner_.Flush(h)); }
  DosError DoTruncate(FileHandle h) override { return Tick(inner_.Truncate(h)); }
  DosError DoClose(FileHandle h) override { return Tick(inner_.Close(h)); }
  DosError DoDelete(const Text& p) override { return Tick(inner_.Delete(p)); }
  DosError DoRename(const Text& from, const Text& to) override { return Tick(inner_.Rename(from, to)); }
  std::unique_ptr<DirSearch> DoSearch(const Text& p, uint8_t mask) override {
    auto search = inner_.Search(p, mask);
    Tick(dos::kOk);
    return search;
  }

 private:
  DosError Tick(DosError e) {
    if (++count == nth_) *flag_ = true;
    return e;
  }
  bool* flag_;
  int nth_;
};

// The folder's names before the run, work files among them.
std::set<std::string> FolderNames(const SampleRun& run) {
  const auto names = run.mem.fs.List(kNetmailDir);
  return {names.begin(), names.end()};
}

std::string FolderProblem(const SampleRun& run, const std::set<std::string>& before) {
  for (const Text& name : run.mem.fs.List(kNetmailDir))
    if (AsciiUpper(name).ends_with(".TMP") && !before.count(name)) return "a work file is left: " + name;
  return NetmailProblem(run, before);
}

// What a run that met a break at some moment must show: either it stopped
// before the announcement (255, "^C", no new message, no work file) or it
// announced the fax and went on to its end (0, no "^C", the report gone).
std::string BreakProblem(SampleRun& run, const std::set<std::string>& before) {
  if (std::string p = FolderProblem(run, before); !p.empty()) return p;
  size_t written = 0;
  for (const std::string& name : run.Messages()) written += before.count(name) ? 0 : 1;
  const bool stopped = run.mem.console.output.ends_with("^C\n");
  if (run.code == 255) {
    if (!stopped) return "255 without ^C";
    if (written != 0) return "255 after the netmail was written";
    return "";
  }
  if (run.code != 0) return "exit code " + std::to_string(run.code);
  if (run.mem.console.output.find("^C") != std::string::npos) return "^C in a run that ended with 0";
  if (written != 1) return "a run that ended with 0 wrote no netmail";
  if (run.mem.fs.Exists("D:\\ZFAX\\TEMP\\ZF.TMP")) return "the report is left";
  return "";
}

TEST(BreakMoment, ABreakAtAnyFileOperationEndsWith255ExactlyWhenNoNetmailWasWritten) {
  int operations = 0;
  {
    SampleRun clean;
    clean.Lay();
    BreakAtOperation counting(clean.mem.fs, &clean.mem.console.break_pending, 0);
    clean.through = &counting;
    ASSERT_EQ(clean.Run(), 0);
    operations = counting.count;
  }
  ASSERT_GT(operations, 20);
  int stopped = 0, finished = 0;
  for (int nth = 1; nth <= operations; ++nth) {
    SampleRun run;
    run.Lay();
    const std::set<std::string> before = FolderNames(run);
    BreakAtOperation fs(run.mem.fs, &run.mem.console.break_pending, nth);
    run.through = &fs;
    run.Run();
    EXPECT_EQ(BreakProblem(run, before), "") << "a break at file operation " << nth << " of " << operations;
    (run.code == 255 ? stopped : finished)++;
  }
  // The last operations come after the announcement: the report's close and
  // delete, the log's close.
  EXPECT_GT(stopped, 0);
  EXPECT_GE(finished, 3);
}

// The numbering of a folder of 20,000 names passes a safe point at every
// name and every number it tries: a break there ends the run at once.
TEST(BreakMoment, ABreakInTheNumberingOfALargeFolderEndsTheRunAtOnce) {
  for (int question : {1, 7000, 20005, 25000}) {
    SampleRun run;
    for (int n = 18; n < 20018; ++n) run.tree.Put(std::string(kNetmailDir) + "\\" + std::to_string(n) + ".TMP", "");
    run.Lay();
    const std::set<std::string> before = FolderNames(run);
    run.mem.sys.break_at_question = question;
    BreakAtOperation counting(run.mem.fs, &run.mem.console.break_pending, 0);
    run.through = &counting;
    run.Run();
    EXPECT_EQ(run.code, 255) << question;
    EXPECT_EQ(BreakProblem(run, before), "") << question;
    EXPECT_EQ(run.mem.sys.break_questions, question) << "one question after the break: the run ended there";
  }
}

}  // namespace
}  // namespace fc::stress
