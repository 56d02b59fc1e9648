#include "faxdata/fax_log.h"

#include <gtest/gtest.h>

#include <optional>

#include "fax_files.h"
#include "testing/program_fixture.h"

namespace fc {
namespace {

using samples::BuildFaxLog;
using samples::LogRecordSpec;
using testing::RunOutcome;

std::vector<LogRecordSpec> Faxes(int n) {
  std::vector<LogRecordSpec> faxes(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    faxes[static_cast<size_t>(i)].fname = "FAX0000" + std::to_string(i + 1) + ".FAX";
    faxes[static_cast<size_t>(i)].page_cnt = static_cast<uint16_t>(10 + i);
  }
  return faxes;
}

// The log reader as the driver calls it: LogDirectory set, the log open.
struct LogReader : testing::ProgramFixture {
  RunOutcome end;

  explicit LogReader(const std::string& log_bytes, const std::string& tail = "D:\\ZFAX",
                     const std::string& log_dir = "D:\\ZFAX\\") {
    mem.fs.AddFile(log_dir + "ZFAXIN.LOG", log_bytes);
    mem.sys.command_tail = tail;
    state().LogDirectory = log_dir;
    state().LogPath = log_dir + "ZFAXIN.LOG";
    EXPECT_EQ(mem.fs.Open(log_dir + "ZFAXIN.LOG", dos::kModeReadDenyNone, &state().log_file), dos::kOk);
    end = Run(ReadNewestLogRecord);
  }
};

TEST(NewestLogRecord, IsTheRecordThatRecCntNamesAtSixteenPlus245PerRecord) {
  LogReader three(BuildFaxLog(Faxes(3)));
  ASSERT_FALSE(three.end.ended);
  EXPECT_EQ(three.state().record.ConnPageCnt, 12);  // the record at offset 506
  EXPECT_EQ(three.state().fax.FaxFilePath, "D:\\Zfax\\Infax\\Fax00003.Fax");

  LogReader second(BuildFaxLog(Faxes(3), 2));
  ASSERT_FALSE(second.end.ended);
  EXPECT_EQ(second.state().record.ConnPageCnt, 11);  // offset 261, though a third follows
  EXPECT_EQ(second.state().fax.FaxFilePath, "D:\\Zfax\\Infax\\Fax00002.Fax");
  EXPECT_EQ(second.state().log_header.RecCnt, 2);
}

TEST(NewestLogRecord, AnnouncesTheLogVersionAndTheFileItLoads) {
  LogReader r(BuildFaxLog(Faxes(1)));
  ASSERT_FALSE(r.end.ended);
  EXPECT_EQ(r.Lines(), (std::vector<std::string>{"\xFE Reading ZFAX 3.16 receive logfile ",
                                                  "\xFE Loading D:\\ZFAX\\ZFAXIN.LOG"}));
  EXPECT_NE(r.state().log_file, kNoHandle);  // stays open for the rest of the run
}

TEST(NewestLogRecord, FaxFilePathIsTheProperCasedPathInsideInfax) {
  LogRecordSpec fax;
  fax.fname = "FAX00012.FAX";
  LogReader named(BuildFaxLog({fax}), "C:\\ZFAX", "C:\\ZFAX\\");
  EXPECT_EQ(named.state().fax.FaxFilePath, "C:\\Zfax\\Infax\\Fax00012.Fax");

  fax.fname = "SUB\\" + std::string(126, 'X');  // a directory of its own is kept; cut to 127
  LogReader long_name(BuildFaxLog({fax}), "C:\\ZFAX", "C:\\ZFAX\\");
  EXPECT_EQ(long_name.state().fax.FaxFilePath.size(), 127u);
  EXPECT_EQ(long_name.state().fax.FaxFilePath.substr(0, 20), "C:\\Zfax\\Infax\\Sub\\Xx");
}

TEST(NewestLogRecord, AcceptsVersionsFrom300To310AndTheExactSignatureOnly) {
  struct Case {
    uint16_t version;
    std::string signature;
    bool accepted;
  };
  const Case cases[] = {
      {0x0300, "ZyXEL", true},  {0x0305, "ZyXEL", true},  {0x0310, "ZyXEL", true},
      {0x0311, "ZyXEL", false}, {0x02FF, "ZyXEL", false}, {0x1003, "ZyXEL", false},
      {0x0310, "zyxel", false}, {0x0310, "ZyXE", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signature + " " + std::to_string(c.version));
    LogReader r(BuildFaxLog(Faxes(1), std::nullopt, c.version, c.signature));
    if (c.accepted) {
      EXPECT_FALSE(r.end.ended);
    } else {
      ASSERT_TRUE(r.end.ended);
      EXPECT_EQ(r.end.exit_code, 1);
      EXPECT_FALSE(r.end.runtime_error);
      EXPECT_EQ(r.Lines().back(), "! No ZFAX 3.00 - 3.1x Logfile or ZyXEL change Logfile Structures");
    }
  }
}

TEST(NewestLogRecord, DebugShowsTheHeaderBeforeRejectingAWrongSignature) {
  LogReader r(BuildFaxLog(Faxes(1), 7, 0x0310, "ZyxEL", 3), "D:\\ZFAX -debug");
  ASSERT_TRUE(r.end.ended);
  EXPECT_EQ(r.end.exit_code, 1);
  EXPECT_EQ(r.Lines(), (std::vector<std::string>{
                           "\xFE Reading ZFAX 3.16 receive logfile ",
                           "\xFE Header Number:    3",
                           "\xFE ZFAX Log-Version: ZyxEL 3.16",
                           "\xFE      max RecCnt:  7",
                           "! No ZFAX 3.00 - 3.1x Logfile or ZyXEL change Logfile Structures",
                       }));
}

TEST(NewestLogRecord, DebugDumpsEveryFieldOfTheRecord) {
  LogRecordSpec fax;
  fax.year = 1994;
  fax.day = 5;
  fax.month = 3;
  fax.hour = 9;
  fax.minute = 7;
  fax.ext = 1;
  fax.type = 2;
  fax.status = 3;
  fax.cid = "CID";
  fax.faxnum = "0401234";
  fax.faxcid = " +49 40 1";
  fax.err_lvl = 0x0130;  // above 80: no text
  fax.conn_dir = 1;
  fax.conn_minutes = 2;
  fax.conn_seconds = 5;
  fax.conn_speed = 6;
  fax.conn_page = 2;
  fax.conn_code = 3;
  fax.page_cnt = 4;
  LogReader r(BuildFaxLog({fax}, std::nullopt, 0x0300), "D:\\ZFAX -DEBUGX");
  ASSERT_FALSE(r.end.ended);
  std::vector<std::string> expected = {
      "\xFE Reading ZFAX 3.0 receive logfile ",
      "\xFE Header Number:    1",
      "\xFE ZFAX Log-Version: ZyXEL 3.0",
      "\xFE      max RecCnt:  1",
      "\xFE Loading D:\\ZFAX\\ZFAXIN.LOG",
      "\xFE logbuf_date   5.03.1994",
      "\xFE logbuf_time   09:07",
      "\xFE logbuf_ext    1",
      "\xFE logbuf_type   2",
      "\xFE logbuf_status 3",
      "\xFE logbuf_fname  FAX00012.FAX",
      "\xFE logbuf_cid    CID" + std::string(17, '\0'),
      "\xFE logbuf_faxnum 0401234" + std::string(43, '\0'),
      "\xFE logbuf_faxcid  +49 40 1",
      "\xFE ErrLvl        30h",
      "\xFE ConnDir       1",
      "\xFE ConnMin       02:05",
      "\xFE ConnSpeed     14400",
      "\xFE ConnPage      A3",
      "\xFE ConnCode      2-D (MR), High",
      "\xFE ConnPageCnt   4",
  };
  EXPECT_EQ(r.Lines(), expected);
}

TEST(NewestLogRecord, DebugShowsAnOutOfTableCodeAsUnknownWithItsNumber) {
  LogRecordSpec fax;
  fax.err_lvl = 8;
  fax.conn_speed = 7;
  fax.conn_page = 3;
  fax.conn_code = 65535;
  LogReader r(BuildFaxLog({fax}), "D:\\ZFAX -DEBUG");
  ASSERT_FALSE(r.end.ended);
  std::vector<std::string> lines = r.Lines();
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[14], "\xFE ErrLvl        08h - ");
  EXPECT_EQ(lines[17], "\xFE ConnSpeed     Unknown (7)");
  EXPECT_EQ(lines[18], "\xFE ConnPage      Unknown (3)");
  EXPECT_EQ(lines[19], "\xFE ConnCode      Unknown (65535)");
}

TEST(NewestLogRecord, ALogOfOnlyAHeaderClosesTheLogAndShowsTheEmptyLogNotice) {
  LogReader r(BuildFaxLog({}) + std::string(243, '\0'));  // 259 bytes
  ASSERT_TRUE(r.end.ended);
  EXPECT_EQ(r.end.exit_code, 5);
  EXPECT_FALSE(r.end.runtime_error);
  EXPECT_EQ(r.state().log_file, kNoHandle);
  EXPECT_EQ(r.mem.fs.OpenHandleCount(), 0u);
  std::vector<std::string> lines = r.Lines();
  std::vector<std::string> notice(lines.begin() + 1, lines.end());
  EXPECT_EQ(notice, (std::vector<std::string>{
                        "\xFE The FAX-Log is emty, you must recive a FAX first !",
                        "",
                        "\xFA :EXEFAX.BAT   (Example Batch file for FD \xF2 v2.11)",
                        "\xFA D:",
                        "\xFA CD \\ZFAX",
                        "\xFA ZFAX rf /C:%3",
                        "\xFA D:\\FD\\BIN\\FAXCRIER D:\\ZFAX -H -L -N",
                        "",
                        "\xFE When this does not work, add a Delay befor ZFAX",
                    }));
  // Each colour is set just before its group of lines.
  const std::string& out = r.mem.console.output;
  auto at = [&](const char* text) { return out.find(text); };
  std::vector<std::pair<size_t, uint8_t>> colors = {
      {at("\xFE The FAX-Log"), 140}, {at("\n\xFA :EXEFAX") , 10}, {at("\xFA D:\n"), 15},
      {at("\xFE When this"), 14},    {out.size(), 7},
  };
  EXPECT_EQ(r.mem.console.colors, colors);
}

TEST(NewestLogRecord, ALogOf260BytesPassesTheSizeCheckButHoldsNoWholeRecord) {
  LogReader r(BuildFaxLog({}, 1) + std::string(244, '\0'));
  ASSERT_TRUE(r.end.ended);
  EXPECT_TRUE(r.end.runtime_error);
  EXPECT_EQ(r.end.exit_code, 100);
  EXPECT_EQ(r.Lines().back(), "\xFE Loading D:\\ZFAX\\ZFAXIN.LOG");
}

}  // namespace
}  // namespace fc
