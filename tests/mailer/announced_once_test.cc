#include "mailer/announced_once.h"

#include "mailer/inbound_history.h"
#include "mailer_files.h"
#include "received_fax.h"

namespace fc::testing {
namespace {

constexpr const char* kHistory = "C:\\FD\\INBOUND.HIS";

// A FrontDoor system in C:\FD whose history holds `history`.
void AddFrontDoor(MailerRun& run, const std::string& history) {
  samples::SetupFields f;
  f.history_path = "C:\\FD\\";
  f.netmail_path = "C:\\FD\\NETMAIL";
  f.main_address = FidoAddress{2, 2448, 100, 0};
  f.sysop_name = "Joe Sysop";
  run.mem.fs.AddFile("C:\\FD\\SETUP.FD", samples::BuildSetupFile(f));
  run.mem.fs.AddFile(kHistory, history);
  run.mem.fs.AddFile("C:\\FD\\INB3.HIS", history);
  run.mem.sys.env["FD"] = "C:\\FD";
}

// A mailer's record of a call: `name` at offset 20, the date and minute,
// the station at 51 and the size at 92 (the fixture's fax's unless told).
std::string Record(const std::string& name, uint16_t day = 15, uint16_t minute = 30, uint16_t year = 1994,
                   const std::string& station = "+49 40 1234567", uint32_t size = 48213) {
  std::string r(102, '\x11');  // the mailer's own bytes in the other fields
  auto put16 = [&](size_t off, uint16_t v) {
    r[off] = static_cast<char>(v & 0xFF);
    r[off + 1] = static_cast<char>(v >> 8);
  };
  put16(0, year);
  put16(2, 6);
  put16(4, day);
  put16(6, 12);
  put16(8, minute);
  r[20] = static_cast<char>(name.size());
  r.replace(21, name.size(), name);
  r[51] = static_cast<char>(station.size());
  r.replace(52, station.size(), station);
  put16(92, static_cast<uint16_t>(size & 0xFFFF));
  put16(94, static_cast<uint16_t>(size >> 16));
  return r;
}

const std::string kTheFax = Record("Remote Fax [Fax00012.Fax]");  // the fixture's fax
const std::string kCall = Record("Call from 2:2448/1");
std::string Calls(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += kCall;
  return s;
}

// A different fax may reuse the file name within the same minute (ZFAX
// numbering anew after a reset): its station or size tells it apart.
TEST(AnnouncedOnce, AnEntryIsTheFaxsWhenItsNameDateMinuteStationAndSizeAreTheFaxs) {
  MailerRun run;
  const FaxEntryKey fax = EntryKeyOf(run.Start("D:\\ZFAX -H").fax);
  EXPECT_EQ(fax.name, "Remote Fax [Fax00012.Fax]");
  EXPECT_TRUE(IsEntryOfFax(kTheFax, fax));
  std::string behind = kTheFax;
  behind.replace(21 + 25, 5, "junk!");  // bytes behind the name's characters
  EXPECT_TRUE(IsEntryOfFax(behind, fax));
  for (const std::string& other :
       {Record("Remote Fax [Fax00012.Fax]", 16), Record("Remote Fax [Fax00012.Fax]", 15, 31),
        Record("Remote Fax [Fax00012.Fax]", 15, 30, 1995), Record("Remote Fax [Fax00013.Fax]"),
        Record("Remote Fax [Fax00012.Fa"), Record("Remote Fax [FAX00012.FAX]"),
        Record("Remote Fax [Fax00012.Fax]", 15, 30, 1994, "+49 40 7654321"),
        Record("Remote Fax [Fax00012.Fax]", 15, 30, 1994, "+49 40 123456"),
        Record("Remote Fax [Fax00012.Fax]", 15, 30, 1994, "+49 40 1234567", 48214),
        Record("Remote Fax [Fax00012.Fax]", 15, 30, 1994, "+49 40 1234567", 48213 + 0x10000), kCall,
        std::string(102, '\0')})
    EXPECT_FALSE(IsEntryOfFax(other, fax)) << other.substr(21, 30);
  EXPECT_FALSE(IsEntryOfFax(kTheFax.substr(0, 101), fax));
}

// Where the fax's entry stands in the history decides: among the last
// kRecentHistoryRecords whole records the run ends with 163 and the file is
// as it was; further back, or not there, the run goes on holding the file.
TEST(AnnouncedOnce, TheFaxAmongTheRecentRecordsEndsTheRunWith163AndWritesNothing) {
  const int recent = static_cast<int>(kRecentHistoryRecords);
  struct Case {
    const char* what;
    std::string history;
    bool announced;
  };
  const Case cases[] = {
      {"an empty history", "", false},
      {"the fax the newest record", Calls(5) + kTheFax, true},
      {"the fax the only record", kTheFax, true},
      {"the fax behind a torn record's bytes", Calls(2) + kTheFax + std::string(50, 't'), true},
      {"the fax the oldest of the recent records", kTheFax + Calls(recent - 1), true},
      {"the fax one further back", kTheFax + Calls(recent), false},
      {"the fax across a block of reads", Calls(40) + kTheFax + Calls(33), true},
      {"only other calls", Calls(70), false},
      {"the fax's record torn", Calls(3) + kTheFax.substr(0, 101), false},
  };
  for (const Case& c : cases) {
    MailerRun run;
    AddFrontDoor(run, c.history);
    run.Start("D:\\ZFAX -H -L -N");
    auto disk = run.mem.fs.AllFiles();
    bool held = false;
    RunOutcome end = run.Run([&](RunState& s) {
      EndIfAnnouncedBefore(s);
      held = s.inbound_history.handle != kNoHandle;  // kept for the entry
    });
    EXPECT_EQ(end.ended, c.announced) << c.what;
    EXPECT_EQ(run.mem.fs.OpenHandleCount(), 0u) << c.what;  // the run's end closed it
    EXPECT_EQ(run.mem.fs.AllFiles(), disk) << c.what;
    if (c.announced) {
      EXPECT_EQ(end.exit_code, kExitAnnouncedBefore) << c.what;
      EXPECT_FALSE(end.runtime_error) << c.what;
      EXPECT_EQ(run.mem.console.output,
                "\xFE Remote Fax [Fax00012.Fax] of 15.06.1994, 12:30 is in INBOUND.HIS already\n"
                "\xFE Announced before: nothing written\n")
          << c.what;
    } else {
      EXPECT_EQ(run.mem.console.output, "") << c.what;
      EXPECT_TRUE(held) << c.what;
    }
  }
}

TEST(AnnouncedOnce, UnderATaskTheTasksHistoryIsLookedThrough) {
  MailerRun run;
  AddFrontDoor(run, "");
  run.mem.fs.AddFile("C:\\FD\\INB3.HIS", kTheFax);
  run.Start("D:\\ZFAX /h");
  run.SetTask(3);
  RunOutcome end = run.Run(EndIfAnnouncedBefore);
  EXPECT_EQ(end.exit_code, kExitAnnouncedBefore);
  EXPECT_EQ(run.Lines().at(0), "\xFE Remote Fax [Fax00012.Fax] of 15.06.1994, 12:30 is in INB3.HIS already");
}

// Without -H, or without a mailer, nothing changes: the history is not
// even opened (a held one is not waited for) and the run goes on.
TEST(AnnouncedOnce, WithoutTheHistorySwitchOrAMailerNothingIsRead) {
  for (const char* tail : {"D:\\ZFAX -L -N", "D:\\ZFAX -H -IM"}) {
    MailerRun run;
    AddFrontDoor(run, kTheFax);
    run.mem.fs.Hold(kHistory);
    run.Start(tail);
    RunOutcome end = run.Run(EndIfAnnouncedBefore);
    EXPECT_FALSE(end.ended) << tail;
    EXPECT_EQ(run.mem.sys.sleeps, 0) << tail;
    EXPECT_EQ(run.state().inbound_history.handle, kNoHandle) << tail;
    EXPECT_EQ(run.mem.fs.OpenHandleCount(), 0u) << tail;
  }
}

// The check opens the history as the entry does, so a held file is waited
// for the same way; Esc there gives up the entry too, and the entry does
// not wait a second time. The fax may stand in the history the run could
// not look into: the entry given up marks the run to end with 1.
TEST(AnnouncedOnce, AHeldHistoryIsWaitedForAndEscGivesUpTheEntryOnce) {
  MailerRun held;
  AddFrontDoor(held, kTheFax);
  held.mem.fs.Hold(kHistory, 3);
  held.Start("D:\\ZFAX -H");
  EXPECT_EQ(held.Run(EndIfAnnouncedBefore).exit_code, kExitAnnouncedBefore);
  EXPECT_EQ(held.mem.sys.sleeps, 3);

  MailerRun esc;
  AddFrontDoor(esc, "");
  esc.mem.fs.Hold(kHistory);
  esc.mem.sys.on_sleep = [&](int sleeps) {
    if (sleeps == 2) esc.mem.console.keys.push_back(27);
  };
  esc.Start("D:\\ZFAX -H");
  EXPECT_FALSE(esc.Run(EndIfAnnouncedBefore).ended);
  EXPECT_EQ(esc.mem.sys.sleeps, 2);
  AddInboundHistoryEntry(esc.state(), "C:\\FD\\");
  LetGoOfInboundHistory(esc.state());
  EXPECT_EQ(esc.mem.sys.sleeps, 2);
  EXPECT_EQ(esc.mem.console.output, "");
  EXPECT_EQ(esc.Bytes(kHistory), "");
  EXPECT_TRUE(esc.state().MailerFileRefused);
  ASSERT_FALSE(esc.mem.console.diagnostics.empty());  // the wait's own line, then the entry's
  EXPECT_NE(esc.mem.console.diagnostics.back().second.find("C:\\FD\\INBOUND.HIS stayed held by another program"),
            std::string::npos);
}

// A history the check cannot open is left to the entry's own open, which
// tells it at its place: the check prints nothing and ends nothing.
TEST(AnnouncedOnce, AHistoryTheCheckCannotOpenIsLeftForTheEntry) {
  MailerRun missing;
  AddFrontDoor(missing, "");
  missing.mem.fs.Delete(kHistory);
  missing.Start("D:\\ZFAX -H");
  EXPECT_FALSE(missing.Run(EndIfAnnouncedBefore).ended);
  EXPECT_EQ(missing.mem.console.output, "");
  EXPECT_TRUE(missing.mem.console.diagnostics.empty());
  EXPECT_FALSE(missing.state().MailerFileRefused);

  MailerRun failing;
  AddFrontDoor(failing, kTheFax);
  failing.mem.fs.FailNth(MemoryFileSystem::Op::kRead, "INBOUND.HIS", 1, dos::kInvalidHandle);
  failing.Start("D:\\ZFAX -H");
  RunOutcome end = failing.Run(EndIfAnnouncedBefore);
  EXPECT_TRUE(end.runtime_error);  // a read that fails is a run-time error, before anything is written
  EXPECT_EQ(end.exit_code, dos::kInvalidHandle);
}

}  // namespace
}  // namespace fc::testing
