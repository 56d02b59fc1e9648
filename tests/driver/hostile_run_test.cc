// Whole runs in memory on the sample system where the host is not as it
// should be: files held or refused, a task text that is no name, two runs
// of one task, a fax directory at the length limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "driver/main_flow.h"
#include "driver/run_state.h"
#include "mailer/inbound_history.h"
#include "platform/memory/platform.h"
#include "sample_system.h"
#include "testing/memory_decorator.h"

namespace fc {
namespace {

constexpr const char* kHistory = "C:\\FD\\INBOUND.HIS";
constexpr const char* kLastCaller = "C:\\FD\\LASTCALL.FD";
constexpr const char* kNetmail = "C:\\FD\\NETMAIL";
constexpr const char* kLog = "D:\\ZFAX\\ZFAXIN.LOG";

struct HostileRun {
  samples::DosTree tree = samples::StandardSampleSystem();
  MemoryPlatform mem;
  std::unique_ptr<RunState> state;
  FileSystem* through = nullptr;  // when set, the run's file calls go through it
  bool laid = false;

  void Lay() {
    if (!laid) tree.WriteTo(mem.fs);
    laid = true;
  }
  int RunFax(const std::string& tail = "D:\\ZFAX -H -L -N") {
    Lay();
    mem.sys.env["FD"] = "C:\\FD";
    mem.sys.command_tail = tail;
    state = std::make_unique<RunState>(Platform{through ? *through : mem.fs, mem.console, mem.sys});
    return RunFaxCrier(*state);
  }
  std::string Bytes(const std::string& path) { return mem.fs.FileBytes(path).value_or("<missing>"); }
  std::string Original(const std::string& path) { return tree.files.at(path).bytes; }
  std::vector<Text> Netmail() { return mem.fs.List(kNetmail); }
  std::vector<Text> OriginalNetmail() {
    MemoryFileSystem fresh;
    tree.WriteTo(fresh);
    return fresh.List(kNetmail);
  }
};

struct InProcessHostileRun : HostileRun, ::testing::Test {};

// A TASK text goes into the report's name: one that does not give a plain
// file name in TEMP ends the run before anything is written.
TEST_F(InProcessHostileRun, ATaskTextThatIsNoPlainNameEndsTheRunBeforeAnythingIsWritten) {
  struct Case {
    std::string task;
    int code;
    std::string last_line;  // for code 1
  };
  const std::string long_task(65, '7');
  const Case cases[] = {
      {"..\\..\\ZFAXIN.LOG", 1, "\xFE TASK ..\\..\\ZFAXIN.LOG cannot be part of a file name"},
      {"..", 1, "\xFE TASK .. cannot be part of a file name"},
      {"1.2", 1, "\xFE TASK 1.2 cannot be part of a file name"},
      {"C:X", 1, "\xFE TASK C:X cannot be part of a file name"},
      {"a/b", 1, "\xFE TASK a/b cannot be part of a file name"},
      {"*", 1, "\xFE TASK * cannot be part of a file name"},
      {"3;", 1, "\xFE TASK 3; cannot be part of a file name"},
      {"[1]", 1, "\xFE TASK [1] cannot be part of a file name"},
      {"a,b", 1, "\xFE TASK a,b cannot be part of a file name"},
      {"1=2", 1, "\xFE TASK 1=2 cannot be part of a file name"},
      {"1+2", 1, "\xFE TASK 1+2 cannot be part of a file name"},
      // "ZF" and seven characters would not fit DOS's eight: DOS cuts
      // ZF1234567 to ZF123456, which the host does not.
      {long_task, 1, "\xFE TASK " + long_task + " cannot be part of a file name"},
      {"1234567", 1, "\xFE TASK 1234567 cannot be part of a file name"},
      {"000002", 0, ""},
      {"2", 0, ""},
      {"02", 0, ""},
      {"abc", 0, ""},
  };
  for (const Case& c : cases) {
    HostileRun run;
    run.mem.sys.env["TASK"] = c.task;
    if (c.code == 0) {
      // The task's own history files, where the task number names them.
      run.tree.Put("C:\\FD\\INB2.HIS", "");
      run.tree.Put("C:\\FD\\LASTC2.FD", run.Original(kLastCaller));
    }
    EXPECT_EQ(run.RunFax(), c.code) << c.task;
    if (c.code != 1) continue;
    EXPECT_EQ(run.mem.console.Lines().back(), c.last_line);
    EXPECT_EQ(run.Bytes(kLog), run.Original(kLog)) << c.task;
    EXPECT_TRUE(run.mem.fs.List("D:\\ZFAX\\TEMP").empty()) << c.task;
    EXPECT_EQ(run.Netmail(), run.OriginalNetmail()) << c.task;
    EXPECT_EQ(run.Bytes(kHistory), run.Original(kHistory)) << c.task;
  }
}

// A history file refused in a way no wait cures costs its entry, not the
// announcement: the last caller and the netmail are written, and the
// exit code 1 tells the batch.
TEST_F(InProcessHostileRun, AHistoryRefusedForGoodStillLetsTheNetmailOutAndEndsWith1) {
  tree.files[kHistory].attributes = dos::kAttrReadOnly;
  EXPECT_EQ(RunFax(), 1);
  EXPECT_EQ(Bytes(kHistory), Original(kHistory));
  EXPECT_NE(Bytes(kLastCaller), Original(kLastCaller));
  EXPECT_EQ(Netmail().size(), OriginalNetmail().size() + 1);
  EXPECT_FALSE(mem.fs.Exists("D:\\ZFAX\\TEMP\\ZF.TMP"));
  EXPECT_EQ(mem.fs.OpenHandleCount(), 0u);
  EXPECT_TRUE(mem.console.output.ends_with("\n\n")) << mem.console.output;
  ASSERT_EQ(mem.console.diagnostics.size(), 1u);
  EXPECT_EQ(mem.console.diagnostics[0].first, Severity::kError);
}

// Without a terminal nobody can press Esc: a history held by another task
// is given up after 31 refusals, and the run ends as after Esc, with 1:
// the fax was not looked for in it, and its entry is left out.
TEST_F(InProcessHostileRun, WithoutATerminalAHeldHistoryCostsTheEntryNotTheNetmail) {
  mem.console.keyboard = false;
  Lay();
  mem.fs.Hold(kHistory);
  EXPECT_EQ(RunFax(), 1);
  EXPECT_EQ(mem.sys.sleeps, 31);
  EXPECT_EQ(Bytes(kHistory), Original(kHistory));
  EXPECT_NE(Bytes(kLastCaller), Original(kLastCaller));
  EXPECT_EQ(Netmail().size(), OriginalNetmail().size() + 1);
}

// Two runs of one task share TEMP\ZF<task>.TMP: the second waits for the
// first to be done with it, from a budget of its own (31 refusals, 162).
TEST_F(InProcessHostileRun, ASecondRunOfTheTaskWaitsForTheReportFromABudgetOfItsOwn) {
  struct Case {
    int cfg_refusals;
    int report_refusals;  // -1: held throughout
    int code;
  };
  for (Case c : {Case{0, 4, 0}, Case{30, 30, 0}, Case{0, -1, 162}}) {
    HostileRun run;
    run.mem.sys.env["TASK"] = "7";
    run.tree.Put("C:\\FD\\INB7.HIS", "");
    run.tree.Put("C:\\FD\\LASTC7.FD", run.Original(kLastCaller));
    run.Lay();
    run.mem.fs.Hold("D:\\ZFAX\\ZFAX.CFG", c.cfg_refusals);
    FileHandle first_run = kNoHandle;
    ASSERT_EQ(run.mem.fs.Create("D:\\ZFAX\\TEMP\\ZF7.TMP", dos::kModeReadWriteDenyWrite, &first_run), dos::kOk);
    run.mem.sys.on_sleep = [&](int sleeps) {
      if (c.report_refusals >= 0 && sleeps == c.cfg_refusals + c.report_refusals) run.mem.fs.Close(first_run);
    };
    EXPECT_EQ(run.RunFax("D:\\ZFAX -H -N"), c.code) << c.report_refusals;
    EXPECT_EQ(run.state->LockRetryCount, c.cfg_refusals);
    if (c.code == 162) {
      EXPECT_EQ(run.state->ReportRetryCount, 31);
      EXPECT_EQ(run.mem.console.Lines().back(), "\xFE File is looked ! - Please try again later");
      EXPECT_EQ(run.Netmail(), run.OriginalNetmail());
      EXPECT_EQ(run.Bytes("C:\\FD\\INB7.HIS"), "");
    } else {
      EXPECT_EQ(run.state->ReportRetryCount, c.report_refusals);
      EXPECT_EQ(run.Netmail().size(), run.OriginalNetmail().size() + 1);
    }
  }
}

// The hand-over: this run has closed the report, and before its delete
// the next run of the task has made the name its own (it holds the file:
// 32, or 5 from a platform that tells no more) or has even been and gone
// with it (2). None of it fails this run, and the next run's report stays
// its own.
enum class NextRun { kHoldsItSays32, kHoldsItSays5, kWasDoneWithIt };

class HandOverFileSystem : public testing::MemoryDecorator {
 public:
  HandOverFileSystem(MemoryFileSystem& inner, NextRun next) : MemoryDecorator(inner), next_(next) {}
  DosError DoDelete(const Text& path) override {
    if (path.find("ZF.TMP") == Text::npos || handed_over_) return inner_.Delete(path);
    handed_over_ = true;
    if (next_ == NextRun::kWasDoneWithIt)
      return inner_.Delete(path) == dos::kOk ? dos::kFileNotFound : dos::kInvalidFunction;
    FileHandle next = kNoHandle;
    if (inner_.Create(path, dos::kModeReadWriteDenyWrite, &next) != dos::kOk) return dos::kInvalidFunction;
    size_t put = 0;
    inner_.Write(next, "the next run's report", 21, &put);
    return next_ == NextRun::kHoldsItSays32 ? dos::kSharingViolation : dos::kAccessDenied;
  }

 private:
  NextRun next_;
  bool handed_over_ = false;
};

TEST_F(InProcessHostileRun, TheNextRunOfTheTaskTakingTheReportOverFailsNeitherRun) {
  for (NextRun next : {NextRun::kHoldsItSays32, NextRun::kHoldsItSays5, NextRun::kWasDoneWithIt}) {
    HostileRun run;
    run.Lay();
    HandOverFileSystem fs(run.mem.fs, next);
    run.through = &fs;
    EXPECT_EQ(run.RunFax(), 0) << static_cast<int>(next);
    if (next == NextRun::kWasDoneWithIt) {
      EXPECT_FALSE(run.mem.fs.Exists("D:\\ZFAX\\TEMP\\ZF.TMP"));
    } else {
      EXPECT_EQ(run.Bytes("D:\\ZFAX\\TEMP\\ZF.TMP"), "the next run's report");
    }
  }
}

// The next run of the task may even have taken the name over while this
// run still works on its report (on the host its delete can fall between
// this run's create and its claim): the text comes through this run's own
// handle, whole.
class NameTakenOverFileSystem : public testing::MemoryDecorator {
 public:
  using MemoryDecorator::MemoryDecorator;
  DosError DoWrite(FileHandle h, const void* d, size_t n, size_t* put) override {
    DosError e = inner_.Write(h, d, n, put);
    if (!done_ && inner_.FileBytes("D:\\ZFAX\\TEMP\\ZF.TMP").value_or("").find("Fax Cover") != Text::npos) {
      done_ = true;
      inner_.Rename("D:\\ZFAX\\TEMP\\ZF.TMP", "D:\\ZFAX\\TEMP\\LOST.TMP");  // the name goes
      inner_.AddFile("D:\\ZFAX\\TEMP\\ZF.TMP", "the next run's report");
    }
    return e;
  }

 private:
  bool done_ = false;
};

TEST_F(InProcessHostileRun, AReportWhoseNameWasTakenOverStillGoesWholeIntoTheNetmail) {
  Lay();
  NameTakenOverFileSystem fs(mem.fs);
  through = &fs;
  std::vector<Text> before = OriginalNetmail();
  EXPECT_EQ(RunFax(), 0);
  std::string message;
  for (const Text& name : Netmail())
    if (std::find(before.begin(), before.end(), name) == before.end())
      message = Bytes(std::string(kNetmail) + "\\" + name);
  EXPECT_NE(message.find("Remote ID: +49 40 1234567\r"), std::string::npos) << message;
  EXPECT_NE(message.find("--- Fax Cover Message\r\r"), std::string::npos) << message;
  EXPECT_EQ(message.find("the next run"), std::string::npos);
}

// The log's existence is tested by the name that is opened, also when the
// fax directory is so long that the name passes 79 characters.
TEST_F(InProcessHostileRun, ALogBehindALongFaxDirectoryIsFoundAndRead) {
  const std::string dir = "D:\\" + std::string(62, 'Z') + "\\ZFAX";  // 70: the whole field
  samples::DosTree moved;
  for (auto& [path, file] : tree.files) {
    std::string to = path.starts_with("D:\\ZFAX\\") ? dir + path.substr(7) : path;
    moved.Put(to, file.bytes, file.attributes);
  }
  moved.Dir(dir + "\\TEMP");
  moved.Put("D:\\ZFAX\\ZFAX.CFG", samples::BuildFaxConfig(0x0310, dir));
  tree = moved;
  ASSERT_GT((dir + "\\ZFAXIN.LOG").size(), 79u);
  EXPECT_EQ(RunFax("D:\\ZFAX"), 1);
  // Read as far as the report, whose name the cut at 79 would shorten.
  EXPECT_NE(mem.console.output.find("\xFE Loading " + dir + "\\ZFAXIN.LOG\n"), std::string::npos)
      << mem.console.output;
  EXPECT_EQ(mem.console.Lines().back(),
            "\xFE Report name " + dir + "\\TEMP\\ZF.TMP is longer than 79 characters");
}

// A Ctrl-Z in the remote station's identification: a blank in the message
// text, the byte itself in the report and in the history.
TEST_F(InProcessHostileRun, ACtrlZInTheRemoteIdIsABlankInTheMessageOnly) {
  std::vector<samples::LogRecordSpec> faxes = samples::SampleFaxes();
  faxes.back().faxcid = "+49\x1A" "40 1234567";
  for (bool netmail : {false, true}) {
    HostileRun run;
    run.tree.Put(kLog, samples::BuildFaxLog(faxes));
    EXPECT_EQ(run.RunFax(netmail ? "D:\\ZFAX -H -N" : "D:\\ZFAX -H"), 0);
    EXPECT_NE(run.Bytes(kHistory).find("+49\x1A" "40 1234567"), std::string::npos);
    if (!netmail) {
      EXPECT_NE(run.Bytes("D:\\ZFAX\\TEMP\\ZF.TMP").find("Remote ID: +49\x1A" "40 1234567\r\n"), std::string::npos);
      continue;
    }
    std::string message;
    std::vector<Text> before = run.OriginalNetmail();
    for (const Text& name : run.Netmail())
      if (std::find(before.begin(), before.end(), name) == before.end())
        message = run.Bytes(std::string(kNetmail) + "\\" + name);
    EXPECT_NE(message.find("Remote ID: +49 40 1234567\r"), std::string::npos) << message;
    EXPECT_EQ(message.find('\x1A'), std::string::npos);
  }
}

// After a run-time error of a file operation, one diagnostic line says
// what the run did to which file (DOS path and host path) and why it
// failed, in the host's words too where it has any; other ends say nothing
// of the kind.
TEST_F(InProcessHostileRun, ARuntimeErrorOfAFileOperationIsToldWithTheFileAndItsHostPath) {
  struct Case {
    const char* what;
    std::function<void(samples::DosTree&)> spoil;
    int code;
    const char* line;  // nullptr: no diagnostic
    std::function<void(MemoryFileSystem&)> fault = nullptr;  // on the laid tree
    const char* reason = "";                                  // the host's words for every failure
  };
  auto as_laid = [](samples::DosTree&) {};
  const Case cases[] = {
      {"TEMP missing", [](samples::DosTree& t) { t.dirs.erase("D:\\ZFAX\\TEMP"); }, 3,
       "creating D:\\ZFAX\\TEMP\\ZF.TMP (/srv/D/ZFAX/TEMP/ZF.TMP): path not found"},
      {"configuration short",
       [](samples::DosTree& t) { t.Put("D:\\ZFAX\\ZFAX.CFG", samples::BuildFaxConfig(0x0310, "D:\\ZFAX", 1267)); },
       100, "reading D:\\ZFAX\\ZFAX.CFG (/srv/D/ZFAX/ZFAX.CFG): the file is shorter than it must be"},
      {"setup file short",
       [](samples::DosTree& t) { t.files["C:\\FD\\SETUP.FD"].bytes.resize(100); }, 100,
       "reading C:\\FD\\SETUP.FD (/srv/C/FD/SETUP.FD): the file is shorter than it must be"},
      {"no fax file", [](samples::DosTree& t) { t.Remove("D:\\ZFAX\\INFAX\\FAX00012.FAX"); }, 2, nullptr},
      {"message rename refused", as_laid, 5,
       "renaming C:\\FD\\NETMAIL\\18.TMP (/srv/C/FD/NETMAIL/18.TMP): access denied (input/output error)",
       [](MemoryFileSystem& fs) { fs.FailNth(MemoryFileSystem::Op::kRename, "\\NETMAIL\\", 1, dos::kAccessDenied); },
       "input/output error"},
      {"message body on a full disk", as_laid, 101,
       "writing C:\\FD\\NETMAIL\\18.TMP (/srv/C/FD/NETMAIL/18.TMP): disk full",
       [](MemoryFileSystem& fs) { fs.FailNth(MemoryFileSystem::Op::kWrite, "\\NETMAIL\\", 2, dos::kDiskWrite); },
       "no space left on device"},
  };
  for (const Case& c : cases) {
    HostileRun run;
    c.spoil(run.tree);
    run.Lay();
    if (c.fault) c.fault(run.mem.fs);
    testing::HostNamingFileSystem fs(run.mem.fs);
    fs.reason = c.reason;
    run.through = &fs;
    EXPECT_EQ(run.RunFax(), c.code) << c.what;
    if (!c.line) {
      EXPECT_TRUE(run.mem.console.diagnostics.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(run.mem.console.diagnostics.size(), 1u) << c.what;
    EXPECT_EQ(run.mem.console.diagnostics[0].first, Severity::kError);
    EXPECT_EQ(run.mem.console.diagnostics[0].second, c.line);
  }
}


// What another program does to the mailer's files just as the netmail
// gets its name, in spite of the run's hold (a DOS mailer where the
// emulator does not share the host's locks).
struct WriterAtThePublish : testing::MemoryDecorator {
  using MemoryDecorator::MemoryDecorator;
  std::function<void()> meanwhile;
  DosError DoRename(const Text& from, const Text& to) override {
    if (meanwhile && to.ends_with(".MSG")) std::exchange(meanwhile, nullptr)();
    return inner_.Rename(from, to);
  }
};

std::string HistoryRecord(char fill) { return std::string(102, fill); }

// The history's entry goes where the file ends when it is written, and the
// last caller's record is read again then: what another writer appended,
// packed or rewrote in between stays.
TEST_F(InProcessHostileRun, AnotherWritersRecordsStayWhenTheEntriesAreWritten) {
  struct Case {
    const char* what;
    std::string before, meanwhile;
  };
  const std::string a = HistoryRecord('A'), b = HistoryRecord('B'), c = HistoryRecord('C');
  const Case cases[] = {
      {"a record appended", a + b, a + b + c},
      {"packed to one record", a + b + c, a},
      {"a torn record appended", a, a + c.substr(0, 40)},
  };
  for (const Case& k : cases) {
    HostileRun run;
    run.tree.Put(kHistory, k.before);
    run.Lay();
    std::string last_caller = run.Bytes(kLastCaller);
    last_caller.replace(150, 10, "mailer's!!");
    WriterAtThePublish writer(run.mem.fs);
    writer.meanwhile = [&] {
      run.mem.fs.AddFile(kHistory, k.meanwhile);
      run.mem.fs.AddFile(kLastCaller, last_caller);
    };
    run.through = &writer;
    EXPECT_EQ(run.RunFax(), 0) << k.what << run.mem.console.output;
    const std::string entry = BuildInboundHistoryEntry(run.state->fax, 0);
    const size_t whole = k.meanwhile.size() / 102 * 102;
    EXPECT_EQ(run.Bytes(kHistory), k.meanwhile.substr(0, whole) + entry) << k.what;
    std::string after = run.Bytes(kLastCaller);
    EXPECT_EQ(after.substr(84), last_caller.substr(84)) << k.what;
    EXPECT_EQ(after.substr(1, 25), "Remote Fax [Fax00012.Fax]") << k.what;
  }
}

// Once the netmail has its name the entries are written before anything
// else is tried: a failure after it (the report's delete, its close, TEMP
// gone) ends the run with its error, and still the next run finds the fax
// announced. A failure or a break before the name leaves both files as
// they were, and the next run announces the fax.
TEST_F(InProcessHostileRun, TheEntriesAreWrittenRightAfterThePublishAndOnlyThen) {
  using Op = MemoryFileSystem::Op;
  struct Case {
    const char* what;
    Op op;
    const char* part;
    int nth;
    DosError error;  // 0: a break
    bool announced;
  };
  const Case cases[] = {
      {"the report's delete failing", Op::kDelete, "ZF.TMP", 1, dos::kAccessDenied, true},
      {"TEMP renamed away", Op::kDelete, "ZF.TMP", 1, dos::kPathNotFound, true},
      {"the netmail's rename failing", Op::kRename, "NETMAIL", 1, dos::kAccessDenied, false},
      {"a netmail write failing", Op::kWrite, "NETMAIL", 2, dos::kDiskWrite, false},
      {"a break at the netmail's flush", Op::kFlush, "NETMAIL", 1, 0, false},
  };
  for (const Case& k : cases) {
    HostileRun run;
    run.Lay();
    if (k.error) run.mem.fs.FailNth(k.op, k.part, k.nth, k.error);
    else run.mem.fs.BreakAtNth(k.op, k.part, k.nth);
    int code = run.RunFax();
    EXPECT_NE(code, 0) << k.what;
    EXPECT_EQ(run.Bytes(kHistory) != run.Original(kHistory), k.announced) << k.what << " " << code;
    EXPECT_EQ(run.Bytes(kLastCaller) != run.Original(kLastCaller), k.announced) << k.what;
    EXPECT_EQ(run.Netmail().size(), run.OriginalNetmail().size() + (k.announced ? 1 : 0)) << k.what;

    HostileRun next;
    for (const char* file : {kHistory, kLastCaller}) next.tree.Put(file, run.Bytes(file));
    EXPECT_EQ(next.RunFax(), k.announced ? 163 : 0) << k.what;
  }
}


// The history cannot always be looked into (held past the wait, missing,
// read-only): the fax is announced, the entry is left out with exit code 1,
// and the netmail remembers the fax: the next run finds it among the
// folder's newest messages and writes nothing, 163, wherever the history
// stands by then.
TEST_F(InProcessHostileRun, WhereTheHistoryCouldNotTakeTheEntryTheNetmailKeepsTheNextRunFromAnnouncingAgain) {
  struct Case {
    const char* what;
    std::function<void(HostileRun&)> spoil, repair;
  };
  const Case cases[] = {
      {"held past the wait", [](HostileRun& r) { r.mem.fs.Hold(kHistory); }, [](HostileRun& r) {
         r.mem.fs.Release(kHistory);
       }},
      {"missing", [](HostileRun& r) { r.mem.fs.Delete(kHistory); }, nullptr},
      {"read-only", [](HostileRun& r) { r.mem.fs.AddFile(kHistory, "", dos::kAttrReadOnly); }, nullptr},
  };
  for (const Case& c : cases) {
    HostileRun run;
    run.mem.console.keyboard = false;
    run.Lay();
    c.spoil(run);
    EXPECT_EQ(run.RunFax(), 1) << c.what;
    ASSERT_EQ(run.Netmail().size(), run.OriginalNetmail().size() + 1) << c.what;
    if (c.repair) c.repair(run);
    auto disk = run.mem.fs.AllFiles();
    run.mem.console.output.clear();
    EXPECT_EQ(run.RunFax(), 163) << c.what << run.mem.console.output;
    EXPECT_EQ(run.mem.fs.AllFiles(), disk) << c.what;
    EXPECT_TRUE(run.mem.console.output.ends_with(
        "\xFE Remote Fax [Fax00012.Fax] of 07.03.1994, 09:05 is in C:\\FD\\NETMAIL\\18.MSG already\n"
        "\xFE Announced before: nothing written\n"))
        << c.what << run.mem.console.output;
  }
}

// Lines that share one fax directory share its newest fax: after line 2
// announced it, a run on line 1 (a call that brought no fax) finds its
// netmail and writes nothing, neither into INB1.HIS nor a second netmail.
// A line with a fax directory of its own is another fax.
TEST_F(InProcessHostileRun, LinesThatShareAFaxDirectoryAnnounceItsFaxOnce) {
  tree.Put("C:\\FD\\INB1.HIS", "");
  tree.Put("C:\\FD\\INB2.HIS", "");
  tree.Put("C:\\FD\\LASTC1.FD", tree.files.at(kLastCaller).bytes);
  tree.Put("C:\\FD\\LASTC2.FD", tree.files.at(kLastCaller).bytes);
  Lay();
  mem.sys.env["TASK"] = "2";
  EXPECT_EQ(RunFax(), 0);
  EXPECT_EQ(Bytes("C:\\FD\\INB2.HIS").size(), 102u);
  auto disk = mem.fs.AllFiles();
  mem.sys.env["TASK"] = "1";
  EXPECT_EQ(RunFax(), 163) << mem.console.output;
  EXPECT_EQ(mem.fs.AllFiles(), disk);
  EXPECT_NE(mem.console.output.find("is in C:\\FD\\NETMAIL\\18.MSG already\n"), std::string::npos);
}

}  // namespace
}  // namespace fc
