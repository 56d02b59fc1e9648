// The real program adds the newest fax of the sample system to the
// mailer's inbound history and makes it the last caller, FrontDoor and
// InterMail, with and without a task; the files are compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "mailer_files.h"
#include "sample_system.h"
#include "testing/run_binary.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

// The sample's newest fax (FAX00012.FAX, 07.03.1994 09:05, 1:23 connected,
// two pages, 23456 bytes) as a history record, spelled out.
std::string ExpectedHistoryRecord(uint8_t task) {
  std::string e;
  e += std::string("\xCA\x07\x03\x00\x07\x00\x09\x00\x05\x00", 10);
  e += std::string(10, '\0');
  e += "\x19" "Remote Fax [Fax00012.Fax]" + std::string(5, '\0');
  e += "\x0E" "+49 40 1234567" + std::string(23, '\0');
  e += static_cast<char>(task);
  e += std::string("\x53\x00", 2);          // 83 seconds
  e += std::string("\xA0\x5B\x00\x00", 4);  // 23456 bytes
  e += std::string(4, '\0');
  e += std::string("\x02\x00", 2);
  return e;
}

// The last-caller record after the run: the first 84 bytes changed, the
// filler the builder wrote everywhere else.
std::string ExpectedLastCaller(const std::string& unix_time_le) {
  std::string e = samples::BuildLastCallerFile();
  e.replace(0, 26, "\x19" "Remote Fax [Fax00012.Fax]");
  e.replace(31, 15, "\x0E" "+49 40 1234567");
  e.replace(72, 8, std::string(8, '\0'));
  e.replace(80, 4, unix_time_le);
  return e;
}

const std::string kCet = std::string("\x2C\xE0\x7A\x2D", 4);  // 08:05 UTC: 763027500
const std::string kUtc = std::string("\x3C\xEE\x7A\x2D", 4);  // 09:05 UTC: 763031100

class MailerHistoryRun : public ::testing::Test {
 protected:
  // Writes the tree and runs faxcrier D:\ZFAX with the switches.
  testing::RunResult Run(const samples::DosTree& tree, std::map<std::string, std::string> env,
                         std::vector<std::string> switches) {
    env["FAXCRIER_DRIVES"] = drives_ = tree.WriteToHost(tmp_.path());
    testing::RunOptions options;
    options.args = {"D:\\ZFAX"};
    options.args.insert(options.args.end(), switches.begin(), switches.end());
    options.env = env;
    options.cwd = tmp_.path();
    return testing::RunProgram(options);
  }
  std::string Host(const std::string& rel) { return testing::ReadHostFile(tmp_ / rel); }

  // Every file below the tree's root, by its path, with its bytes.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(tmp_.path()))
      if (e.is_regular_file()) files[e.path()] = testing::ReadHostFile(e.path());
    return files;
  }

  testing::TempDir tmp_;
  std::string drives_;  // the last Run's drive map
};

TEST_F(MailerHistoryRun, FrontDoorGetsTheFaxAppendedToItsHistoryAndAsItsLastCaller) {
  samples::DosTree tree = samples::StandardSampleSystem();
  std::string old_history(250, 'h');  // two records and a torn one of 46 bytes
  tree.Put("C:\\FD\\INBOUND.HIS", old_history);
  testing::RunResult r = Run(tree, {{"FD", "c:\\fd"}, {"TZ", "CET-1"}}, {"-H", "-L"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("■ Running under FrontDoor\n■ Writing INBOUND.HIS\n■ Writing LASTCALL.FD\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(Host("c/FD/INBOUND.HIS"), old_history.substr(0, 204) + ExpectedHistoryRecord(0));
  EXPECT_EQ(Host("c/FD/LASTCALL.FD"), ExpectedLastCaller(kCet));
}

TEST_F(MailerHistoryRun, WithoutTheSwitchesTheHistoryFilesAreLeftAlone) {
  samples::DosTree tree = samples::StandardSampleSystem();
  testing::RunResult r = Run(tree, {{"FD", "C:\\FD"}}, {});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("■ Running under FrontDoor\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Writing INBOUND"), std::string::npos) << r.out;
  EXPECT_EQ(Host("c/FD/INBOUND.HIS"), "");
  EXPECT_EQ(Host("c/FD/LASTCALL.FD"), samples::BuildLastCallerFile());
}

TEST_F(MailerHistoryRun, InterMailWritesTheTasksOwnFilesOrTheSharedOnes) {
  struct Case {
    const char* task;  // nullptr: no TASK
    const char* lines;
    const char* history;
    const char* last_caller;
    uint8_t task_byte;
  };
  const Case cases[] = {
      {nullptr, "■ Running under InterMail\n\n■ Writing INBOUND.HIS\n■ Writing LASTCALL.IM\n", "c/IM/INBOUND.HIS",
       "c/IM/LASTCALL.IM", 0},
      {"2", "■ Running under InterMail\n Task 2\n■ Writing INB2.HIS\n■ Writing LASTC2.IM\n", "c/IM/INB2.HIS",
       "c/IM/LASTC2.IM", 2},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    samples::DosTree tree = samples::StandardSampleSystem();
    samples::SetupFields im{"C:\\IM", "C:\\IM\\NETMAIL", FidoAddress{2, 2448, 101, 0}, "Jane Sysop"};
    tree.Put("C:\\IM\\FD.SYS", samples::BuildSetupFile(im));
    for (const char* name : {"INBOUND.HIS", "INB2.HIS"}) tree.Put(std::string("C:\\IM\\") + name, "");
    for (const char* name : {"LASTCALL.IM", "LASTC2.IM"})
      tree.Put(std::string("C:\\IM\\") + name, samples::BuildLastCallerFile());
    testing::RunOptions options;
    options.args = {"D:\\ZFAX", "/h", "/l", "-im"};
    options.env = {{"FAXCRIER_DRIVES", tree.WriteToHost(dir.path())}, {"FD", "C:\\FD"}, {"IM", "C:\\IM"}};
    if (c.task) options.env["TASK"] = c.task;
    options.cwd = dir.path();
    testing::RunResult r = testing::RunProgram(options);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(c.lines), std::string::npos) << r.out;
    EXPECT_EQ(testing::ReadHostFile(dir / c.history), ExpectedHistoryRecord(c.task_byte)) << c.history;
    EXPECT_EQ(testing::ReadHostFile(dir / c.last_caller), ExpectedLastCaller(kUtc)) << c.last_caller;
    EXPECT_EQ(testing::ReadHostFile(dir / "c/FD/INBOUND.HIS"), "");
    EXPECT_EQ(testing::ReadHostFile(dir / "c/FD/LASTCALL.FD"), samples::BuildLastCallerFile());
  }
}

// A missing history or last-caller file costs its own entry only: its
// line stays, the other entry and the netmail are written, exit code 1.
TEST_F(MailerHistoryRun, AMissingHistoryFileIsGivenUpAndTheNetmailIsStillWritten) {
  for (const char* missing : {"C:\\FD\\INBOUND.HIS", "C:\\FD\\LASTCALL.FD"}) {
    testing::TempDir dir;
    samples::DosTree tree = samples::StandardSampleSystem();
    tree.Remove(missing);
    testing::RunOptions options;
    options.args = {"D:\\ZFAX", "-H", "-L", "-N"};
    options.env = {{"FAXCRIER_DRIVES", tree.WriteToHost(dir.path())}, {"FD", "C:\\FD"}, {"TZ", "CET-1"}};
    options.cwd = dir.path();
    testing::RunResult r = testing::RunProgram(options);
    EXPECT_EQ(r.exit_code, 1) << missing << r.out;
    EXPECT_NE(r.out.find(std::string("■ ") + missing + " not found\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("its entry is left out and the run ends with exit code 1"), std::string::npos) << r.err;
    EXPECT_TRUE(testing::HostFileExists(dir / "c/FD/NETMAIL/18.MSG")) << missing;
    EXPECT_FALSE(testing::HostFileExists(dir / "d/ZFAX/TEMP/ZF.TMP")) << missing;
    if (std::string(missing).ends_with(".HIS")) {
      EXPECT_FALSE(testing::HostFileExists(dir / "c/FD/INBOUND.HIS"));
      EXPECT_EQ(testing::ReadHostFile(dir / "c/FD/LASTCALL.FD"), ExpectedLastCaller(kCet));
    } else {
      EXPECT_FALSE(testing::HostFileExists(dir / "c/FD/LASTCALL.FD"));
      EXPECT_EQ(testing::ReadHostFile(dir / "c/FD/INBOUND.HIS"), ExpectedHistoryRecord(0));
    }
  }
}

// A second run for the fax that the first announced writes nothing and
// ends with 163; without -H nothing changes, and the fax is announced
// again.
TEST_F(MailerHistoryRun, ASecondRunForAnAnnouncedFaxWritesNothingAndEndsWith163) {
  samples::DosTree tree = samples::StandardSampleSystem();
  std::map<std::string, std::string> env = {{"FD", "C:\\FD"}, {"TZ", "CET-1"}};
  testing::RunResult first = Run(tree, env, {"-H", "-L", "-N"});
  ASSERT_EQ(first.exit_code, 0) << first.out << first.err;
  auto after_first = Files();
  testing::RunOptions again;
  again.args = {"D:\\ZFAX", "-H", "-L", "-N"};
  again.env = env;
  again.env["FAXCRIER_DRIVES"] = drives_;
  again.cwd = tmp_.path();
  testing::RunResult second = testing::RunProgram(again);
  EXPECT_EQ(second.exit_code, 163) << second.out << second.err;
  EXPECT_NE(second.out.find("■ Loading D:\\ZFAX\\ZFAXIN.LOG\n"
                            "■ Remote Fax [Fax00012.Fax] of 07.03.1994, 09:05 is in INBOUND.HIS already\n"
                            "■ Announced before: nothing written\n"),
            std::string::npos)
      << second.out;
  EXPECT_EQ(second.out.find("Running under"), std::string::npos) << second.out;
  EXPECT_EQ(Files(), after_first);

  again.args = {"D:\\ZFAX", "-L", "-N"};
  testing::RunResult without = testing::RunProgram(again);
  EXPECT_EQ(without.exit_code, 0) << without.out;
  EXPECT_TRUE(testing::HostFileExists(tmp_ / "c/FD/NETMAIL/19.MSG"));
  EXPECT_EQ(Host("c/FD/INBOUND.HIS"), ExpectedHistoryRecord(0));
}

// A last-caller file too short for its record costs its entry as a
// missing one does: the run goes through, says why on standard error and
// ends with 1; the file stays as it was.
TEST_F(MailerHistoryRun, AShortLastCallerFileCostsItsEntryWithExitCode1AndStaysAsItWas) {
  samples::DosTree tree = samples::StandardSampleSystem();
  std::string short_file = samples::BuildLastCallerFile().substr(0, 223);
  tree.Put("C:\\FD\\LASTCALL.FD", short_file);
  testing::RunResult r = Run(tree, {{"FD", "C:\\FD"}}, {"-L", "-N"});
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_EQ(r.out.find("Runtime error"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Writing LASTCALL.FD"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("LASTCALL.FD) is shorter than one record of 224 bytes"), std::string::npos) << r.err;
  EXPECT_TRUE(testing::HostFileExists(tmp_ / "c/FD/NETMAIL/18.MSG"));
  EXPECT_EQ(Host("c/FD/LASTCALL.FD"), short_file);
}

}  // namespace
}  // namespace fc
