// The DOS program in DOSBox under the README's batch lines for it: a
// second run for the fax that the first announced writes nothing and ends
// with errorlevel 163 (FAXSEEN); a missing or short last-caller file costs
// only its entry, the netmail is written and the errorlevel is 1; without
// its history the netmail remembers the fax for the next run.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dosbox_run.h"
#include "mailer_files.h"
#include "sample_system.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

// The README's chain for FAXCRIER.EXE, each label's answer appended to
// E:\SCREEN.TXT with the program's own output.
std::vector<std::string> ReadmeBatch() {
  std::vector<std::string> bat = {
      "@ECHO OFF",
      "E:\\SETCLOCK.COM",
      "E:\\FAXCRIER.EXE D:\\ZFAX -H -L -N >> E:\\SCREEN.TXT",
      "IF ERRORLEVEL 255 GOTO FAXBREAK",
      "IF ERRORLEVEL 252 GOTO FAXCPU",
      "IF ERRORLEVEL 164 GOTO FAXERROR",
      "IF ERRORLEVEL 163 GOTO FAXSEEN",
      "IF ERRORLEVEL 162 GOTO FAXLOCKED",
      "IF ERRORLEVEL 6 GOTO FAXERROR",
      "IF ERRORLEVEL 5 GOTO FAXEMPTY",
      "IF ERRORLEVEL 4 GOTO FAXGONE",
      "IF ERRORLEVEL 3 GOTO FAXERROR",
      "IF ERRORLEVEL 2 GOTO FAXNOFILE",
      "IF ERRORLEVEL 1 GOTO FAXSETUP",
      "ECHO FAXDONE by 0 >> E:\\SCREEN.TXT",
      "GOTO FAXDONE",
  };
  for (const char* label :
       {"FAXBREAK", "FAXCPU", "FAXERROR", "FAXSEEN", "FAXLOCKED", "FAXEMPTY", "FAXGONE", "FAXNOFILE", "FAXSETUP"}) {
    bat.push_back(std::string(":") + label);
    bat.push_back(std::string("ECHO ") + label + " >> E:\\SCREEN.TXT");
    bat.push_back("GOTO FAXDONE");
  }
  bat.push_back(":FAXDONE");
  return bat;
}

std::map<std::string, std::string> Files(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[e.path()] = testing::ReadHostFile(e.path());
  return files;
}

testing::DosResult RunBatch(const std::string& root) {
  testing::DosRun run;
  run.root = root;
  run.env = {{"FD", "C:\\FD"}};
  run.own_batch = ReadmeBatch();
  return testing::RunInDosbox(run);
}

TEST(DosAnnouncedOnce, ASecondRunForTheSameFaxWritesNothingAndGoesToFaxSeen) {
  SKIP_WITHOUT_DOSBOX();
  testing::TempDir dir;
  samples::StandardSampleSystem().WriteToHost(dir.path());
  testing::DosResult first = RunBatch(dir.path());
  ASSERT_NE(first.batch_out.find("FAXDONE by 0"), std::string::npos) << first.batch_out << first.log;
  auto after_first = Files(dir.path());
  testing::DosResult second = RunBatch(dir.path());
  EXPECT_NE(second.batch_out.find("\xFE Remote Fax [Fax00012.Fax] of 07.03.1994, 09:05 is in INBOUND.HIS already\r\n"
                                  "\xFE Announced before: nothing written\r\nFAXSEEN"),
            std::string::npos)
      << second.batch_out << second.log;
  EXPECT_EQ(Files(dir.path()), after_first);
}

TEST(DosAnnouncedOnce, AMissingLastCallerFileCostsOnlyItsEntry) {
  SKIP_WITHOUT_DOSBOX();
  testing::TempDir dir;
  samples::DosTree tree = samples::StandardSampleSystem();
  tree.Remove("C:\\FD\\LASTCALL.FD");
  tree.WriteToHost(dir.path());
  testing::DosResult r = RunBatch(dir.path());
  EXPECT_NE(r.batch_out.find("\xFE Writing INBOUND.HIS\r\n\xFE C:\\FD\\LASTCALL.FD not found\r\n"), std::string::npos)
      << r.batch_out;
  EXPECT_NE(r.batch_out.find("FAXSETUP"), std::string::npos) << r.batch_out;
  EXPECT_TRUE(testing::HostFileExists(dir / "c/FD/NETMAIL/18.MSG"));
  EXPECT_EQ(testing::ReadHostFile(dir / "c/FD/INBOUND.HIS").size(), 102u);
  EXPECT_FALSE(testing::HostFileExists(dir / "c/FD/LASTCALL.FD"));
}


// A last-caller file too short for its record costs its entry as a
// missing one does: the netmail is written and the errorlevel is 1.
TEST(DosAnnouncedOnce, AShortLastCallerFileCostsOnlyItsEntry) {
  SKIP_WITHOUT_DOSBOX();
  testing::TempDir dir;
  samples::DosTree tree = samples::StandardSampleSystem();
  const std::string short_file = samples::BuildLastCallerFile().substr(0, 223);
  tree.Put("C:\\FD\\LASTCALL.FD", short_file);
  tree.WriteToHost(dir.path());
  testing::DosResult r = RunBatch(dir.path());
  EXPECT_EQ(r.batch_out.find("Runtime error"), std::string::npos) << r.batch_out;
  EXPECT_EQ(r.batch_out.find("Writing LASTCALL.FD"), std::string::npos) << r.batch_out;
  EXPECT_NE(r.batch_out.find("FAXSETUP"), std::string::npos) << r.batch_out;
  EXPECT_TRUE(testing::HostFileExists(dir / "c/FD/NETMAIL/18.MSG"));
  EXPECT_EQ(testing::ReadHostFile(dir / "c/FD/INBOUND.HIS").size(), 102u);
  EXPECT_EQ(testing::ReadHostFile(dir / "c/FD/LASTCALL.FD"), short_file);
}

// Without its history the run cannot look for the fax there: it announces
// it and goes to FAXSETUP (1), and the netmail it wrote keeps the next run
// from announcing the fax again: FAXSEEN, nothing written.
TEST(DosAnnouncedOnce, WithoutTheHistoryTheNetmailKeepsTheNextRunFromAnnouncingAgain) {
  SKIP_WITHOUT_DOSBOX();
  testing::TempDir dir;
  samples::DosTree tree = samples::StandardSampleSystem();
  tree.Remove("C:\\FD\\INBOUND.HIS");
  tree.WriteToHost(dir.path());
  testing::DosResult first = RunBatch(dir.path());
  ASSERT_NE(first.batch_out.find("\xFE C:\\FD\\INBOUND.HIS not found\r\n"), std::string::npos) << first.batch_out;
  ASSERT_NE(first.batch_out.find("FAXSETUP"), std::string::npos) << first.batch_out;
  ASSERT_TRUE(testing::HostFileExists(dir / "c/FD/NETMAIL/18.MSG"));
  auto after_first = Files(dir.path());
  testing::DosResult second = RunBatch(dir.path());
  EXPECT_NE(second.batch_out.find("\xFE Remote Fax [Fax00012.Fax] of 07.03.1994, 09:05 is in C:\\FD\\NETMAIL\\18.MSG "
                                  "already\r\n\xFE Announced before: nothing written\r\nFAXSEEN"),
            std::string::npos)
      << second.batch_out << second.log;
  EXPECT_EQ(Files(dir.path()), after_first);
}

}  // namespace
}  // namespace fc
