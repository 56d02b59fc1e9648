// The real program's netmail on the sample system: the whole 18.MSG byte
// for byte at a fixed clock, and many tasks writing into one folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

#include "message_files.h"
#include "netmail/message_header.h"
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

constexpr char kFakeTime[] = "/usr/bin/faketime";
constexpr char kClock[] = "1994-03-07 09:05:30";

const std::vector<std::string> kReportLines = {
    "",
    "                    Remote ID: +49 40 1234567",
    "            Recived Date/Time: 07.03.1994, 09:05",
    "              Number of Pages: 2",
    "                 Faxfile size: 23456 Bytes",
    "                  Page Format: A4",
    "                Coding scheme: 1-D (MH), Normal",
    "                 Connect Time: 01:23",
    "                Connect Speed: 14400 BPS",
    "                       Status: 00h - OK",
    "",
    "--- Fax Cover Message",
};

void Put16(std::string& b, size_t off, uint16_t v) {
  b[off] = static_cast<char>(v & 0xFF);
  b[off + 1] = static_cast<char>(v >> 8);
}

// From FaxCrier to the sysop, both at the sample's 2:2448/100, dated by
// the fixed clock, the report as its text.
std::string ExpectedMessage() {
  const std::string subject = "D:\\Zfax\\Infax\\Fax00012.Fax";
  std::string h(kMessageHeaderSize, '\0');
  h.replace(msg::kFromUserName, 8, "FaxCrier");
  h.replace(msg::kToUserName, 9, "Joe Sysop");
  h.replace(msg::kSubject, subject.size(), subject);
  h.replace(msg::kDateTime, 19, "07 Mar 94  09:05:30");
  Put16(h, msg::kDestNode, 100);
  Put16(h, msg::kOrigNode, 100);
  Put16(h, msg::kOrigNet, 2448);
  Put16(h, msg::kDestNet, 2448);
  Put16(h, msg::kDestZone, 2);
  Put16(h, msg::kOrigZone, 2);
  Put16(h, msg::kAttribute, 0x0191);
  std::string text =
      "\x01INTL 2:2448/100 2:2448/100\r"
      "\x01MSGID: 2:2448/100 13F33FED\r"
      "\x01PID: FaxCrier 0.55P\xE1\r"
      "\x01" "FLAGS FAX\r";
  for (const std::string& line : kReportLines) text += line + "\r";
  return h + text + std::string("\r\0", 2);
}

struct NetmailRun {
  TempDir dir;
  samples::DosTree tree = samples::StandardSampleSystem();
  std::string drives;

  void WriteTree() { drives = tree.WriteToHost(dir.path()); }

  RunOptions Options(std::vector<std::string> args) const {
    RunOptions options;
    options.args = std::move(args);
    options.env = {{"FAXCRIER_DRIVES", drives}, {"FD", "C:\\FD"}};
    options.cwd = dir.path();
    return options;
  }

  std::string Netmail(const std::string& name) const { return dir / ("c/FD/NETMAIL/" + name); }

  std::set<std::string> NetmailNames() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "c/FD/NETMAIL"))
      names.insert(entry.path().filename().string());
    return names;
  }
};

TEST(NetmailFullRun, LeavesTheWholeMessageByteForByte) {
  if (!HostFileExists(kFakeTime)) GTEST_SKIP() << "faketime is not installed";
  NetmailRun run;
  run.WriteTree();
  RunOptions options = run.Options({"-f", kClock, FAXCRIER_BINARY, "D:\\ZFAX", "-H", "-L", "-N"});
  options.program = kFakeTime;
  RunResult result = RunProgram(options);
  ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
  ASSERT_TRUE(HostFileExists(run.Netmail("18.MSG"))) << result.out;
  EXPECT_EQ(ReadHostFile(run.Netmail("18.MSG")), ExpectedMessage());
  EXPECT_EQ(run.NetmailNames(), (std::set<std::string>{"1.MSG", "2.MSG", "17.MSG", "18.MSG"}));
  EXPECT_EQ(ReadHostFile(run.Netmail("17.MSG")), run.tree.files.at("C:\\FD\\NETMAIL\\17.MSG").bytes);
}

TEST(NetmailFullRun, NeverReplacesAMessageTheFolderSearchDoesNotSee) {
  NetmailRun run;
  run.tree.Put("C:\\FD\\NETMAIL\\18.MSG", "someone else's", 0x02);  // hidden
  run.WriteTree();
  RunResult result = RunProgram(run.Options({"D:\\ZFAX", "-N"}));
  ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(ReadHostFile(run.Netmail("18.MSG")), "someone else's");
  auto m = samples::ReadStoredMessage(ReadHostFile(run.Netmail("19.MSG")));
  EXPECT_EQ(m.text_lines, kReportLines);
}

TEST(NetmailFullRun, EndsWithFileNotOpenWhenTheFolderIsMissing) {
  NetmailRun run;
  run.WriteTree();
  RunResult result = RunProgram(run.Options({"D:\\ZFAX", "-NC:\\FD\\NOWHERE"}));
  EXPECT_EQ(result.exit_code, 103) << result.out << result.err;
  EXPECT_NE(result.out.find("Runtime error 103 at "), std::string::npos) << result.out;
  EXPECT_EQ(run.NetmailNames(), (std::set<std::string>{"1.MSG", "2.MSG", "17.MSG"}));
}

TEST(NetmailFullRun, SixteenTasksAtOnceLeaveSixteenCompleteDistinctMessages) {
  constexpr int kTasks = 16;
  NetmailRun run;
  run.WriteTree();
  std::vector<RunResult> results(kTasks);
  std::vector<std::thread> runs;
  for (int task = 1; task <= kTasks; ++task) {
    RunOptions options = run.Options({"D:\\ZFAX", "-N", "-DEBUG"});
    options.env["TASK"] = std::to_string(task);
    runs.emplace_back([&results, task, options] { results[task - 1] = RunProgram(options); });
  }
  for (std::thread& t : runs) t.join();
  for (const RunResult& r : results) EXPECT_EQ(r.exit_code, 0) << r.out << r.err;

  std::set<std::string> expected = {"1.MSG", "2.MSG", "17.MSG"};
  for (int n = 18; n < 18 + kTasks; ++n) expected.insert(std::to_string(n) + ".MSG");
  EXPECT_EQ(run.NetmailNames(), expected);
  // Each run names the message it wrote, and no two name the same.
  std::set<std::string> announced = {"1.MSG", "2.MSG", "17.MSG"};
  const std::string creating = "Creating NetMail:   C:\\FD\\NETMAIL\\";
  for (const RunResult& r : results) {
    size_t at = r.out.find(creating);
    ASSERT_NE(at, std::string::npos) << r.out;
    size_t from = at + creating.size();
    EXPECT_TRUE(announced.insert(r.out.substr(from, r.out.find(',', from) - from)).second) << r.out;
  }
  EXPECT_EQ(announced, expected);
  for (int n = 18; n < 18 + kTasks; ++n) {
    auto m = samples::ReadStoredMessage(ReadHostFile(run.Netmail(std::to_string(n) + ".MSG")));
    EXPECT_TRUE(m.valid && m.ends_with_cr_nul) << n;
    EXPECT_EQ(m.subject, "D:\\Zfax\\Infax\\Fax00012.Fax") << n;
    EXPECT_EQ(m.text_lines, kReportLines) << n;
  }
}

}  // namespace
}  // namespace fc
