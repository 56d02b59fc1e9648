// The real program on the sample system in a temporary directory: the
// report it leaves, and the fax file checks against the host's files.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <filesystem>

#include "sample_system.h"
#include "testing/run_binary.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

using testing::HostFileExists;
using testing::ReadHostFile;
using testing::RunOptions;
using testing::RunProgram;
using testing::TempDir;

constexpr char kExpectedReport[] =
    "\r\n"
    "                    Remote ID: +49 40 1234567\r\n"
    "            Recived Date/Time: 07.03.1994, 09:05\r\n"
    "              Number of Pages: 2\r\n"
    "                 Faxfile size: 23456 Bytes\r\n"
    "                  Page Format: A4\r\n"
    "                Coding scheme: 1-D (MH), Normal\r\n"
    "                 Connect Time: 01:23\r\n"
    "                Connect Speed: 14400 BPS\r\n"
    "                       Status: 00h - OK\r\n"
    "\r\n"
    "--- Fax Cover Message\r\n";

struct SampleRun {
  TempDir dir;
  samples::DosTree tree = samples::StandardSampleSystem();

  testing::RunResult Run(std::vector<std::string> args = {"D:\\ZFAX"}) {
    std::string drives = tree.WriteToHost(dir.path());
    RunOptions options;
    options.args = std::move(args);
    options.env = {{"FAXCRIER_DRIVES", drives}};
    options.cwd = dir.path();
    return RunProgram(options);
  }
  std::string Report() const { return dir / "d/ZFAX/TEMP/ZF.TMP"; }
};

TEST(FaxRun, LeavesTheReportOfTheNewestFaxInZfaxTemp) {
  SampleRun run;
  testing::RunResult result = run.Run();
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  ASSERT_TRUE(HostFileExists(run.Report())) << result.out;
  EXPECT_EQ(ReadHostFile(run.Report()), kExpectedReport);
  EXPECT_NE(result.out.find("\xE2\x96\xA0 Creating TextFile: D:\\ZFAX\\TEMP\\ZF.TMP"), std::string::npos)
      << result.out;
}

TEST(FaxRun, FindsTheUpperCaseFaxFileThroughItsProperCasedPath) {
  SampleRun run;
  testing::RunResult result = run.Run({"d:\\zfax", "-DEBUG"});
  EXPECT_EQ(result.exit_code, 0) << result.out;
  // The host has only the upper-case name, the program asks for Fax00012.Fax.
  EXPECT_TRUE(std::filesystem::exists(run.dir / "d/ZFAX/INFAX/FAX00012.FAX"));
  EXPECT_FALSE(std::filesystem::exists(run.dir / "d/ZFAX/INFAX/Fax00012.Fax"));
  EXPECT_NE(ReadHostFile(run.Report()).find("Faxfile size: 23456 Bytes"), std::string::npos);
}

TEST(FaxRun, EndsWithCode2WhenTheFaxFileIsMissing) {
  SampleRun run;
  run.tree.Remove("D:\\ZFAX\\INFAX\\FAX00012.FAX");
  testing::RunResult result = run.Run();
  EXPECT_EQ(result.exit_code, 2) << result.out;
  EXPECT_NE(result.out.find("What's going on ? - The FaxFile was not Found"), std::string::npos);
  EXPECT_FALSE(HostFileExists(run.Report()));
}

TEST(FaxRun, EndsWithCode2WhenTheFaxFileIsHidden) {
  SampleRun run;
  run.tree.WriteToHost(run.dir.path());
  std::string fax = run.dir / "d/ZFAX/INFAX/FAX00012.FAX";
  if (setxattr(fax.c_str(), "user.DOSATTRIB", "0x22", 4, 0) != 0)
    GTEST_SKIP() << "this file system keeps no user xattrs";
  run.tree.files["D:\\ZFAX\\INFAX\\FAX00012.FAX"].attributes = 0x22;  // so the rewrite keeps it hidden
  testing::RunResult result = run.Run();
  EXPECT_EQ(result.exit_code, 2) << result.out;
  EXPECT_FALSE(HostFileExists(run.Report()));
}

TEST(FaxRun, EndsWithRuntimeError3WhenZfaxHasNoTempDirectory) {
  SampleRun run;
  run.tree.Remove("D:\\ZFAX\\TEMP");
  testing::RunResult result = run.Run();
  EXPECT_EQ(result.exit_code, 3) << result.out;
  EXPECT_NE(result.out.find("Runtime error 003 at "), std::string::npos) << result.out;
  EXPECT_FALSE(std::filesystem::exists(run.dir / "d/ZFAX/TEMP"));
}

}  // namespace
}  // namespace fc
