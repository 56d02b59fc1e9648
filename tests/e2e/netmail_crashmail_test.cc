// The netmail the real program writes, read by a tosser: CrashMail scans a
// copy of it in a netmail area of its own and reports what it understood
// through its message filter (a log line, the message as an RFC-style
// text and as the stored message it would pass on).
#include <gtest/gtest.h>

#include <filesystem>

#include "message_files.h"
#include "sample_system.h"
#include "testing/run_binary.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

using testing::HostFileExists;
using testing::ReadHostFile;
using testing::RunOptions;
using testing::RunProgram;
using testing::RunResult;
using testing::TempDir;
using testing::WriteHostFile;

constexpr char kCrashMail[] = "/usr/bin/crashmail";
constexpr char kFakeTime[] = "/usr/bin/faketime";

// CrashMail's own address is elsewhere, so the message counts as outgoing
// and is scanned; every filter line reports on it, and the last one hands
// its RFC-style and stored-message forms out.
std::string CrashMailSettings(const std::string& root) {
  return "SYSOP \"Test\"\n"
         "LOGFILE \"" + root + "/crashmail.log\"\n"
         "LOGLEVEL 6\n"
         "DUPEFILE \"" + root + "/dupes\" 200\n"
         "DUPEMODE IGNORE\n"
         "INBOUND \"" + root + "/inbound\"\n"
         "OUTBOUND \"" + root + "/outbound\"\n"
         "TEMPDIR \"" + root + "/temp\"\n"
         "CREATEPKTDIR \"" + root + "/temp\"\n"
         "PACKETDIR \"" + root + "/packets\"\n"
         "STATSFILE \"" + root + "/stats\"\n"
         "ALLOWKILLSENT\n"
         "AKA 9:9/9.0\n"
         "DOMAIN \"FidoNet\"\n"
         "ROUTE \"*:*/*.*\" \"*:*/*.*\" 9:9/9.0\n"
         "FILTER TYPE=NETMAIL and SOURCE=EXPORTED\n"
         "WRITELOG \"SEEN from=[%f] orig=[%o] to=[%t] dest=[%d] subject=[%s] date=[%x]\"\n"
         "FILTER FILEATTACH\n"
         "WRITELOG \"SEEN file attached\"\n"
         "FILTER TYPE=NETMAIL\n"
         "EXECUTE \"cp %r " + root + "/seen.rfc; cp %m " + root + "/seen.msg\"\n"
         "NETMAIL \"NETMAIL\" 9:9/9.0 MSG \"" + root + "/area\"\n";
}

struct TossResult {
  std::string log, rfc, msg;
  bool message_left = true;  // the scanned copy is still in the area
};

// CrashMail reads only lower-case n.msg with n >= 2, and deletes or marks
// what it scans: it gets a copy of its own.
TossResult LetCrashMailScan(const std::string& message, const TempDir& dir) {
  const std::string root = dir / "crashmail";
  for (const char* sub : {"area", "inbound", "outbound", "temp", "packets"})
    std::filesystem::create_directories(root + "/" + sub);
  WriteHostFile(root + "/area/2.msg", message);
  WriteHostFile(root + "/crashmail.prefs", CrashMailSettings(root));
  RunOptions options;
  options.program = kCrashMail;
  options.args = {"SETTINGS", root + "/crashmail.prefs", "SCAN"};
  options.cwd = root;
  RunResult result = RunProgram(options);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  TossResult toss;
  toss.log = HostFileExists(root + "/crashmail.log") ? ReadHostFile(root + "/crashmail.log") : "";
  toss.rfc = HostFileExists(root + "/seen.rfc") ? ReadHostFile(root + "/seen.rfc") : "";
  toss.msg = HostFileExists(root + "/seen.msg") ? ReadHostFile(root + "/seen.msg") : "";
  toss.message_left = HostFileExists(root + "/area/2.msg");
  return toss;
}

struct AkaCase {
  std::vector<std::string> extra_args;
  const char* address;   // both sides
  const char* address_4d;  // as the RFC-style text writes it
  const char* to_name;
  uint16_t zone, point;
  const char* intl;
};

class NetmailCrashMail : public ::testing::TestWithParam<AkaCase> {};

TEST_P(NetmailCrashMail, UnderstandsNamesAddressesSubjectFlagsAndControlLines) {
  if (!HostFileExists(kCrashMail)) GTEST_SKIP() << "crashmail is not installed";
  const AkaCase& c = GetParam();
  TempDir dir;
  samples::DosTree tree = samples::StandardSampleSystem();
  RunOptions run;
  run.env = {{"FAXCRIER_DRIVES", tree.WriteToHost(dir.path())}, {"FD", "C:\\FD"}};
  run.cwd = dir.path();
  run.args = {"D:\\ZFAX", "-H", "-L", "-N"};
  run.args.insert(run.args.end(), c.extra_args.begin(), c.extra_args.end());
  const bool fixed_clock = HostFileExists(kFakeTime);
  if (fixed_clock) {
    run.args.insert(run.args.begin(), {"-f", "1994-03-07 09:05:30", FAXCRIER_BINARY});
    run.program = kFakeTime;
  }
  RunResult result = RunProgram(run);
  ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
  const std::string written = ReadHostFile(dir / "c/FD/NETMAIL/18.MSG");

  // Our own header words carry zone and point too.
  auto ours = samples::ReadStoredMessage(written);
  EXPECT_EQ(ours.orig_zone, c.zone);
  EXPECT_EQ(ours.dest_zone, c.zone);
  EXPECT_EQ(ours.orig_point, c.point);
  EXPECT_EQ(ours.dest_point, c.point);

  TossResult toss = LetCrashMailScan(written, dir);
  const std::string address = c.address;
  const std::string address_4d = c.address_4d;
  const std::string subject = "D:\\Zfax\\Infax\\Fax00012.Fax";
  EXPECT_NE(toss.log.find("SEEN from=[FaxCrier] orig=[" + address + "] to=[" + c.to_name + "] dest=[" +
                          address + "] subject=[" + subject + "]"),
            std::string::npos)
      << toss.log;
  if (fixed_clock) {
    EXPECT_NE(toss.log.find("date=[07 Mar 94  09:05:30]"), std::string::npos) << toss.log;
  }
  EXPECT_NE(toss.log.find("SEEN file attached"), std::string::npos) << toss.log;
  // Scanned at all: a local message. Gone afterwards: kill/sent.
  EXPECT_NE(toss.log.find("1 message exported"), std::string::npos) << toss.log;
  EXPECT_FALSE(toss.message_left);

  for (const std::string& line :
       {"From: " + address_4d + "@FidoNet (FaxCrier)", "To: " + address_4d + "@FidoNet (" + c.to_name + ")",
        "Subject: " + subject, std::string("X-Fido-INTL ") + c.intl,
        "X-Fido-MSGID: " + address + " " + (fixed_clock ? "13F33FED" : ""),
        std::string("X-Fido-PID: FaxCrier 0.55P\xE1"), std::string("X-Fido-FLAGS FAX"),
        std::string("--- Fax Cover Message"), std::string("                       Status: 00h - OK")}) {
    EXPECT_NE(toss.rfc.find(line), std::string::npos) << line << "\n" << toss.rfc;
  }
  const bool point = c.point != 0;
  EXPECT_EQ(toss.rfc.find("X-Fido-FMPT " + std::to_string(c.point)) != std::string::npos, point) << toss.rfc;
  EXPECT_EQ(toss.rfc.find("X-Fido-TOPT " + std::to_string(c.point)) != std::string::npos, point) << toss.rfc;

  // The stored message CrashMail would pass on: private and file-attached,
  // zone and point taken from the control lines.
  auto theirs = samples::ReadStoredMessage(toss.msg);
  ASSERT_TRUE(theirs.valid) << toss.log;
  EXPECT_EQ(theirs.attribute & 0x0011, 0x0011);
  EXPECT_EQ(theirs.orig_zone, c.zone);
  EXPECT_EQ(theirs.dest_zone, c.zone);
  EXPECT_EQ(theirs.orig_point, c.point);
  EXPECT_EQ(theirs.dest_point, c.point);
  EXPECT_EQ(theirs.from_user_name, "FaxCrier");
  EXPECT_EQ(theirs.to_user_name, c.to_name);
  EXPECT_EQ(theirs.subject, subject);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, NetmailCrashMail,
    ::testing::Values(AkaCase{{}, "2:2448/100", "2:2448/100.0", "Joe Sysop", 2, 0, "2:2448/100 2:2448/100"},
                      AkaCase{{"-A1:234/56.7"}, "1:234/56.7", "1:234/56.7", "Sysop", 1, 7, "1:234/56 1:234/56"}),
    [](const ::testing::TestParamInfo<AkaCase>& info) {
      return std::string(info.param.point != 0 ? "WithPoints" : "TheSampleAddress");
    });

}  // namespace
}  // namespace fc
