// Exit codes of the driver's own checks, on a DOS tree in a temporary
// directory.
#include <gtest/gtest.h>

#include <regex>

#include "fax_files.h"
#include "testing/run_binary.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

testing::RunResult RunOn(const testing::TempDir& dir, std::vector<std::string> args) {
  testing::RunOptions options;
  options.args = std::move(args);
  options.env["FAXCRIER_DRIVES"] = "D=" + dir.path() + "/d";
  return testing::RunProgram(options);
}

TEST(DriverExitCodes, AMissingConfigurationIsNamedInUpperCaseAndEndsWith1) {
  testing::TempDir dir;
  testing::WriteHostFile(dir / "d/ZFAX/ZFAXIN.LOG", "a log, but no configuration beside it");
  testing::RunResult result = RunOn(dir, {"d:\\zfax", "-H"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out.substr(result.out.find("\n\n") + 2), "■ ZFaxConfig D:\\ZFAX\\ZFAX.CFG not found\n")
      << result.out;
}

TEST(DriverExitCodes, ALogMissingFromTheFaxDirectoryEndsWith1) {
  testing::TempDir dir;
  testing::WriteHostFile(dir / "d/ZFAX/ZFAX.CFG", samples::BuildFaxConfig(0x0310, "D:\\FAX"));
  testing::WriteHostFile(dir / "d/ZFAX/ZFAXIN.LOG", "not the one the configuration names");
  testing::RunResult result = RunOn(dir, {"D:\\ZFAX"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.out.find("■ D:\\FAX\\ZFAXIN.LOG not found\n"), std::string::npos) << result.out;
}

TEST(DriverExitCodes, ARuntimeErrorIsReportedWithItsNumberAndCodeOffset) {
  testing::TempDir dir;
  std::string short_config = samples::BuildFaxConfig(0x0310, "D:\\ZFAX");
  short_config.pop_back();  // a read past the end: run-time error 100
  testing::WriteHostFile(dir / "d/ZFAX/ZFAX.CFG", short_config);
  testing::RunResult result = RunOn(dir, {"D:\\ZFAX"});
  EXPECT_EQ(result.exit_code, 100);
  std::smatch line;
  ASSERT_TRUE(std::regex_search(result.out, line, std::regex("Runtime error ([0-9A-Z]+) at ([0-9A-F]{4}):([0-9A-F]{4})\\.\n$")))
      << result.out;
  EXPECT_EQ(line[1], "100");
}

}  // namespace
}  // namespace fc
