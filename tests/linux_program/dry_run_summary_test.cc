// The dry run's summary as a function of the changes: each kind of file
// FaxCrier writes told field by field from its bytes, anything else by its
// sizes, a renamed work file only under its new name. The records are
// written at the layouts' own offsets as numbers, not through the owners'
// constants that the summary reads them with, so a summary that read the
// wrong field would show.
#include "linux_program/dry_run_summary.h"

#include <gtest/gtest.h>

#include "mailer/inbound_history.h"
#include "mailer/last_caller.h"
#include "netmail/message_header.h"
#include "support/byte_codec.h"

namespace fc {
namespace {

FileChange Created(const Text& path, const std::string& bytes) {
  FileChange c;
  c.path = path;
  c.exists = true;
  c.after = bytes;
  return c;
}

FileChange Changed(const Text& path, const std::string& before, const std::string& after) {
  FileChange c = Created(path, after);
  c.existed = true;
  c.before = before;
  return c;
}

FileChange Gone(const Text& path, const std::string& last, const Text& renamed_to = "") {
  FileChange c;
  c.path = path;
  c.last_contents = last;
  c.renamed_to = renamed_to;
  return c;
}

std::string HistoryRecord() {
  using namespace inbound_field;
  std::string r(kInboundHistoryRecordSize, '\0');
  PutU16(r, kYear, 1994);
  PutU16(r, kMonth, 3);
  PutU16(r, kDay, 7);
  PutU16(r, kHour, 9);
  PutU16(r, kMinute, 5);
  PutPString(r, kName, "Remote Fax [Fax00012.Fax]", kNameWidth);
  PutPString(r, kStation, "+49 40\r1234567", kStationWidth);
  PutU8(r, kTask, 2);
  PutU16(r, kSeconds, 83);
  PutU32(r, kFileSize, 23456);
  PutU16(r, kPages, 3);
  return r;
}

std::string LastCallerRecord(uint32_t when, char rest) {
  using namespace last_caller_field;
  std::string r(kLastCallerRecordSize, rest);
  PutPString(r, kName, "Remote Fax [Fax00012.Fax]", kNameWidth);
  PutPString(r, kStation, "+49 40 1234567", kStationWidth);
  PutU32(r, kUnixTime, when);
  return r;
}

std::string Message(bool complete) {
  std::string h(kMessageHeaderSize, '\0');
  h.replace(msg::kFromUserName, 8, "FaxCrier");
  h.replace(msg::kToUserName, 9, "Joe Sysop");
  h.replace(msg::kSubject, 11, "D:\\FAX1.FAX");
  h.replace(msg::kDateTime, 19, "07 Mar 94  09:05:30");
  PutU16(h, msg::kDestNode, 100);
  PutU16(h, msg::kOrigNode, 1);
  PutU16(h, msg::kOrigNet, 2448);
  PutU16(h, msg::kDestNet, 240);
  PutU16(h, msg::kDestZone, 2);
  PutU16(h, msg::kOrigZone, 2);
  PutU16(h, msg::kDestPoint, 7);
  PutU16(h, msg::kAttribute, 0x0191);
  std::string text = "\x01INTL 2:240/100 2:2448/1\r\x01" "FMPT 7\rline one\rline two\r";
  return h + text + (complete ? std::string("\r\0", 2) : std::string());
}

TEST(DryRunSummary, TellsEachKindOfFileFromItsBytes) {
  struct Case {
    const char* what;
    FileChange change;
    std::string text;
  };
  const Case cases[] = {
      {"the report, deleted after the netmail", Gone("D:\\ZFAX\\TEMP\\ZF.TMP", "a\r\nb\r\nc\r\n"),
       "Report       D:\\ZFAX\\TEMP\\ZF.TMP: 3 lines, written, copied into the netmail, then deleted\n"},
      {"the report, left", Created("D:\\ZFAX\\TEMP\\ZF2.TMP", "a\r\nb\r\n"),
       "Report       D:\\ZFAX\\TEMP\\ZF2.TMP: 2 lines, written\n"},
      {"the report over an old one", Changed("D:\\ZFAX\\TEMP\\ZF.TMP", "old", "a\r\n"),
       "Report       D:\\ZFAX\\TEMP\\ZF.TMP: 1 lines, written over the old one\n"},
      {"a history entry behind a torn one", Changed("C:\\FD\\INB2.HIS", std::string(150, 'x'),
                                                    std::string(102, 'x') + HistoryRecord()),
       "History      C:\\FD\\INB2.HIS grows from 150 to 204 bytes\n"
       "             07.03.1994 09:05  Remote Fax [Fax00012.Fax]  from +49 40^M1234567\n"
       "             task 2, connected 83 s, 23456 bytes, 3 pages\n"},
      {"the last caller, the rest kept", Changed("C:\\FD\\LASTCALL.FD", std::string(224, 'r'), LastCallerRecord(763031100, 'r')),
       "Last caller  C:\\FD\\LASTCALL.FD record 0: Remote Fax [Fax00012.Fax]  from +49 40 1234567\n"
       "             at 1994-03-07 09:05 UTC (Unix time 763031100); bytes 84-223 as the mailer left them\n"},
      {"the last caller, a leap day and the rest changed",
       Changed("C:\\IM\\LASTC3.IM", std::string(224, 'r'), LastCallerRecord(951782400 + 3600 * 23 + 60 * 59, 's')),
       "Last caller  C:\\IM\\LASTC3.IM record 0: Remote Fax [Fax00012.Fax]  from +49 40 1234567\n"
       "             at 2000-02-29 23:59 UTC (Unix time 951868740); bytes 84-223 changed\n"},
      {"a netmail to a point", Created("C:\\FD\\NETMAIL\\18.MSG", Message(true)),
       "Netmail      C:\\FD\\NETMAIL\\18.MSG, 243 bytes, complete\n"
       "             from FaxCrier (2:2448/1) to Joe Sysop (2:240/100.7)\n"
       "             subject (the attached fax) D:\\FAX1.FAX\n"
       "             attributes 0x0191 (private, file attached, kill/sent, local), date 07 Mar 94  09:05:30\n"
       "             ^AINTL 2:240/100 2:2448/1\n"
       "             ^AFMPT 7\n"
       "             then the report as its text: 2 lines\n"},
      {"a netmail cut short", Created("C:\\FD\\NETMAIL\\18.MSG", Message(false)),
       "Netmail      C:\\FD\\NETMAIL\\18.MSG, 241 bytes, INCOMPLETE\n"
       "             from FaxCrier (2:2448/1) to Joe Sysop (2:240/100.7)\n"
       "             subject (the attached fax) D:\\FAX1.FAX\n"
       "             attributes 0x0191 (private, file attached, kill/sent, local), date 07 Mar 94  09:05:30\n"
       "             ^AINTL 2:240/100 2:2448/1\n"
       "             ^AFMPT 7\n"
       "             then the report as its text: 2 lines\n"},
      {"the work file, renamed into the netmail", Gone("C:\\FD\\NETMAIL\\18.TMP", "msg", "C:\\FD\\NETMAIL\\18.MSG"), ""},
      {"a dead work file taken over and renamed into the netmail", [] {
         FileChange c = Gone("C:\\FD\\NETMAIL\\18.TMP", "msg", "C:\\FD\\NETMAIL\\18.MSG");
         c.existed = true;
         c.before = std::string(77, 'd');
         return c;
       }(),
       "Work file    C:\\FD\\NETMAIL\\18.TMP: a dead work file of an earlier run (77 bytes), taken over: emptied, "
       "written and renamed to 18.MSG\n"},
      {"a work file written and deleted", Gone("C:\\FD\\NETMAIL\\18.TMP", "msg"),
       "File         C:\\FD\\NETMAIL\\18.TMP: written, then deleted\n"},
      {"another file created", Created("C:\\X.DAT", "abc"), "File         C:\\X.DAT: created, 3 bytes\n"},
      {"another file changed", Changed("C:\\X.DAT", "abc", "ab"),
       "File         C:\\X.DAT: changed, 3 bytes before, 2 after\n"},
      {"another file deleted", [] {
         FileChange c = Changed("C:\\X.DAT", "abc", "");
         c.exists = false;
         return c;
       }(),
       "File         C:\\X.DAT: deleted\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DescribeChanges({c.change}), c.text.empty() ? "             (nothing)\n" : c.text);
  }
}

TEST(DryRunSummary, SaysNothingWasWrittenThenTheChangesInOrderThenTheExitCode) {
  EXPECT_EQ(DryRunSummary({Created("C:\\B.DAT", "b"), Created("C:\\A.DAT", "")}, 101),
            "----- Dry run: nothing was written. The run would have changed: -----\n"
            "File         C:\\B.DAT: created, 1 bytes\n"
            "File         C:\\A.DAT: created, 0 bytes\n"
            "----- The run's exit code: 101 -----\n");
  EXPECT_EQ(DryRunSummary({}, 5),
            "----- Dry run: nothing was written. The run would have changed: -----\n"
            "             (nothing)\n"
            "----- The run's exit code: 5 -----\n");
}

}  // namespace
}  // namespace fc
