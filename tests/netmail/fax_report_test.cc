#include "netmail/fax_report.h"

#include <gtest/gtest.h>

#include <optional>

#include "fax_files.h"
#include "faxdata/fax_record_decode.h"
#include "testing/program_fixture.h"

namespace fc {
namespace {

using samples::BuildFaxConfig;
using samples::EncodeLogRecord;
using samples::LogRecordSpec;

// A label of the report, counted independently: blanks, the words, ": ".
std::string Label(int blanks, const std::string& words) {
  std::string label = std::string(static_cast<size_t>(blanks), ' ') + words + ": ";
  EXPECT_EQ(label.size(), 31u) << words;
  return label;
}

std::string ExpectedReport(const std::string& remote_id, const std::string& status) {
  return "\r\n" + Label(20, "Remote ID") + remote_id + "\r\n" + Label(12, "Recived Date/Time") +
         "07.03.1994, 09:05\r\n" + Label(14, "Number of Pages") + "2\r\n" + Label(17, "Faxfile size") +
         "23456 Bytes\r\n" + Label(18, "Page Format") + "A4\r\n" + Label(16, "Coding scheme") +
         "1-D (MH), Normal\r\n" + Label(17, "Connect Time") + "01:23\r\n" + Label(16, "Connect Speed") +
         "14400 BPS\r\n" + Label(23, "Status") + status + "\r\n\r\n--- Fax Cover Message\r\n";
}

// The state the report writer meets: configuration, newest record and
// fax file size known.
struct ReportRun : testing::ProgramFixture {
  testing::RunOutcome end;

  explicit ReportRun(const std::string& tail = "D:\\ZFAX", const std::string& fax_dir = "D:\\ZFAX") {
    mem.sys.command_tail = tail;
    mem.fs.AddDir("D:\\ZFAX\\TEMP");
    state().config = DecodeFaxConfig(BuildFaxConfig(0x0310, fax_dir));
    state().record = DecodeLogRecord(EncodeLogRecord(LogRecordSpec{}));
    state().fax = DecodeReceivedFax(state().record, "D:\\Zfax\\Infax\\Fax00012.Fax", 23456);
  }
  void Run() { end = ProgramFixture::Run(WriteFaxReport); }
};

TEST(FaxReport, IsTheTwelveLinesOfTheNewestFaxAndStaysWithoutN) {
  ReportRun r;
  r.state().TaskText = "2";  // TASK as start-up read it
  r.mem.fs.AddFile("D:\\ZFAX\\TEMP\\ZF2.TMP", std::string(5000, 'x'));  // emptied first
  r.Run();
  ASSERT_FALSE(r.end.ended);
  EXPECT_EQ(r.mem.fs.FileBytes("D:\\ZFAX\\TEMP\\ZF2.TMP"), ExpectedReport("+49 40 1234567", "00h - OK"));
  EXPECT_EQ(r.mem.console.Lines().back(), "\xFE Creating TextFile: D:\\ZFAX\\TEMP\\ZF2.TMP");
  EXPECT_EQ(r.mem.fs.OpenHandleCount(), 0u);
}

TEST(FaxReport, IsDeletedUnderNAndNotAnnounced) {
  ReportRun r("D:\\ZFAX -n");
  r.Run();
  ASSERT_FALSE(r.end.ended);
  EXPECT_FALSE(r.mem.fs.Exists("D:\\ZFAX\\TEMP\\ZF.TMP"));
  EXPECT_EQ(r.mem.console.output.find("Creating TextFile"), std::string::npos);
}

// A TASK text fits DOS's eight characters, but a deep fax directory can
// still make the report's name longer than the 79 characters it is cut
// to: the run ends before anything is written.
TEST(FaxReport, ANameLongerThan79CharactersEndsTheRunBeforeAnythingIsWritten) {
  const std::string dir = "D:\\" + std::string(65, 'Z');  // 68: the name has 68 + 1 + 12 = 81
  ReportRun r("D:\\ZFAX", dir);
  r.state().TaskText = "2";
  r.mem.fs.AddDir(dir + "\\TEMP");
  r.Run();
  EXPECT_TRUE(r.end.ended);
  EXPECT_EQ(r.end.exit_code, 1);
  EXPECT_EQ(r.mem.console.Lines().back(),
            "\xFE Report name " + dir + "\\TEMP\\ZF2.TMP is longer than 79 characters");
  EXPECT_TRUE(r.mem.fs.List(dir + "\\TEMP").empty());
}

// The netmail attaches the fax by the path in its subject, which holds 71
// characters: under -N a longer path ends the run before anything is
// written; without -N no subject needs it.
TEST(FaxReport, UnderNAFaxPathLongerThanTheSubjectEndsTheRunBeforeAnythingIsWritten) {
  const std::string dir71 = "D:\\" + std::string(49, 'Z') + "\\INFAX\\";  // + 12: 71 characters
  const std::string dir72 = "D:\\" + std::string(50, 'Z') + "\\INFAX\\";
  struct Case {
    std::string tail, path;
    bool refused;
  } cases[] = {
      {"D:\\ZFAX -N", dir71 + "FAX00012.FAX", false},
      {"D:\\ZFAX -N", dir72 + "FAX00012.FAX", true},
      {"D:\\ZFAX", dir72 + "FAX00012.FAX", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.size());
    ReportRun r(c.tail);
    r.state().fax.FaxFilePath = c.path;
    r.Run();
    EXPECT_EQ(r.end.ended, c.refused);
    if (!c.refused) continue;
    EXPECT_EQ(r.end.exit_code, 1);
    EXPECT_FALSE(r.end.runtime_error);
    EXPECT_EQ(r.mem.console.Lines().back(), "\xFE FaxFile " + c.path + " is longer than 71 characters");
    EXPECT_TRUE(r.mem.fs.List("D:\\ZFAX\\TEMP").empty());
  }
}

// The report is whole when the mailer parts run, and held by the run until
// they are done with it.
TEST(FaxReport, IsCompleteAndHeldWhileTheMailerPartsRunAlsoWithoutN) {
  ReportRun r;
  // A FrontDoor without its setup file: the mailer selection ends the run.
  r.mem.fs.AddDir("D:\\FD");
  r.mem.sys.env["FD"] = "D:\\FD";
  r.Run();
  ASSERT_TRUE(r.end.ended);
  EXPECT_EQ(r.end.exit_code, 1);
  EXPECT_EQ(r.mem.fs.OpenHandleCount(), 1u);  // the report's, until the process ends
  EXPECT_EQ(r.mem.fs.FileBytes("D:\\ZFAX\\TEMP\\ZF.TMP"), ExpectedReport("+49 40 1234567", "00h - OK"));
  EXPECT_EQ(r.mem.console.output.find("Creating TextFile"), std::string::npos);  // announced only afterwards
  FileHandle second_run = kNoHandle;
  EXPECT_EQ(r.mem.fs.Create("D:\\ZFAX\\TEMP\\ZF.TMP", dos::kModeReadWriteDenyWrite, &second_run),
            dos::kSharingViolation);
  FileHandle reader = kNoHandle;
  EXPECT_EQ(r.mem.fs.Open("D:\\ZFAX\\TEMP\\ZF.TMP", dos::kModeReadDenyNone, &reader), dos::kOk);
}

TEST(FaxReport, StatusNamesTheResultTextOnlyUpTo80) {
  struct Case {
    uint16_t err_lvl;
    const char* status;
  };
  const Case cases[] = {{0, "00h - OK"}, {8, "08h - "}, {80, "50h - Argument Error"}, {81, "51h"}, {300, "2Ch"}};
  for (const Case& c : cases) {
    FaxLogRecord record = DecodeLogRecord(EncodeLogRecord(LogRecordSpec{}));
    record.ErrLvl = c.err_lvl;
    EXPECT_EQ(ReportText(DecodeReceivedFax(record, "", 23456)), ExpectedReport("+49 40 1234567", c.status)) << c.err_lvl;
  }
}

// A fax file of 2 GiB or more (the host's files may be that large) is
// told by its size, not by the low 32 bits of it.
TEST(FaxReport, TellsAFileOfTwoGibibytesOrMoreByItsWholeSize) {
  FaxLogRecord record = DecodeLogRecord(EncodeLogRecord(LogRecordSpec{}));
  for (int64_t size : {int64_t{2147483647}, int64_t{2147483648}, int64_t{4294967295}, int64_t{4294967296},
                       int64_t{10000000000}}) {
    std::string text = ReportText(DecodeReceivedFax(record, "", size));
    EXPECT_NE(text.find("Faxfile size: " + std::to_string(size) + " Bytes\r\n"), std::string::npos) << text;
  }
}

TEST(FaxReport, RemoteIdLosesLeadingBlanksAndTrailingNulsButKeepsAnInnerNul) {
  LogRecordSpec fax;
  fax.faxcid = std::string("   +49 40\0 99", 13);
  std::string text = ReportText(DecodeReceivedFax(DecodeLogRecord(EncodeLogRecord(fax)), "", 23456));
  EXPECT_EQ(text, ExpectedReport(std::string("+49 40\0 99", 10), "00h - OK"));
}

TEST(FaxReport, RemoteIdCannotBreakTheReportIntoMoreLines) {
  LogRecordSpec fax;
  fax.faxcid = "+49\r\n\x01INTL 1:1/1\x1A";
  std::string text = ReportText(DecodeReceivedFax(DecodeLogRecord(EncodeLogRecord(fax)), "", 23456));
  EXPECT_EQ(text, ExpectedReport("+49  \x01INTL 1:1/1\x1A", "00h - OK"));
}

TEST(FaxReport, FieldsOfThreeDigitsKeepTheirFirstTwoAndTheYearStaysWhole) {
  LogRecordSpec fax;
  fax.year = 2003;
  fax.day = 1;
  fax.month = 12;
  fax.hour = 123;
  fax.minute = 0;
  fax.conn_minutes = 100;
  fax.conn_seconds = 7;
  fax.conn_speed = 7;
  fax.conn_page = 3;
  fax.conn_code = 4;
  fax.page_cnt = 65535;
  std::string text = ReportText(DecodeReceivedFax(DecodeLogRecord(EncodeLogRecord(fax)), "", -1));
  EXPECT_NE(text.find(": 01.12.2003, 12:00\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Number of Pages: 65535\r\n"), std::string::npos);
  EXPECT_NE(text.find("Faxfile size: -1 Bytes\r\n"), std::string::npos);
  EXPECT_NE(text.find("Connect Time: 10:07\r\n"), std::string::npos);
  EXPECT_NE(text.find("Page Format: Unknown (3)\r\n"), std::string::npos);
  EXPECT_NE(text.find("Coding scheme: Unknown (4)\r\n"), std::string::npos);
  EXPECT_NE(text.find("Connect Speed: Unknown (7) BPS\r\n"), std::string::npos);
}

TEST(FaxReportName, CarriesTheTaskTextAsSetAndOneBackslash) {
  struct Case {
    std::optional<std::string> task;
    std::string fax_dir;
    std::string name;
  };
  const Case cases[] = {
      {std::nullopt, "D:\\ZFAX", "D:\\ZFAX\\TEMP\\ZF.TMP"},
      {"12", "D:\\ZFAX\\", "D:\\ZFAX\\TEMP\\ZF12.TMP"},
      {"abc", "D:\\ZFAX  ", "D:\\ZFAX\\TEMP\\ZFabc.TMP"},
      {"2", "", "TEMP\\ZF2.TMP"},  // a field of only NULs: the current directory
      {"2", "   ", "TEMP\\ZF2.TMP"},  // or of only blanks
      {"2", "C:\\" + std::string(67, 'D'), "C:\\" + std::string(67, 'D') + "\\TEMP\\ZF2"},  // cut at 79
  };
  for (const Case& c : cases) {
    ReportRun r("D:\\ZFAX", c.fax_dir);
    EXPECT_EQ(ReportFileName(r.state().config.FaxDirectory, c.task.value_or("")), c.name);
  }
}

TEST(FaxReport, AFaxDirectoryOfOnlyNulsWritesIntoTempOfTheCurrentDirectory) {
  ReportRun r("D:\\ZFAX", "");
  r.mem.fs.AddDir("C:\\WORK\\TEMP");
  r.mem.fs.SetCurrentDirectory("C:\\WORK");
  r.Run();
  ASSERT_FALSE(r.end.ended);
  EXPECT_TRUE(r.mem.fs.Exists("C:\\WORK\\TEMP\\ZF.TMP"));
}

TEST(FaxReport, FileErrorsEndTheRunWithTheirDosCode) {
  ReportRun missing_temp("D:\\ZFAX", "D:\\OTHER");
  missing_temp.Run();
  ASSERT_TRUE(missing_temp.end.ended);
  EXPECT_TRUE(missing_temp.end.runtime_error);
  EXPECT_EQ(missing_temp.end.exit_code, 3);

  ReportRun full_disk;
  full_disk.mem.fs.disk_free = 100;
  full_disk.Run();
  ASSERT_TRUE(full_disk.end.ended);
  EXPECT_EQ(full_disk.end.exit_code, 101);
  EXPECT_EQ(full_disk.mem.fs.FileBytes("D:\\ZFAX\\TEMP\\ZF.TMP")->size(), 100u);  // stays, partly written

  ReportRun undeletable("D:\\ZFAX -N");
  undeletable.mem.fs.FailNth(MemoryFileSystem::Op::kDelete, "ZF.TMP", 1, dos::kAccessDenied);
  undeletable.Run();
  ASSERT_TRUE(undeletable.end.ended);
  EXPECT_EQ(undeletable.end.exit_code, 5);
}

}  // namespace
}  // namespace fc
