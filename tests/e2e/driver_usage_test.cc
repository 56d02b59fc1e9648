// The banner and the usage text as a user sees them: stdout is a pipe, so
// the console writes plain UTF-8 without escape sequences.
#include <gtest/gtest.h>

#include "testing/run_binary.h"

namespace fc {
namespace {

const std::string kBanner =
    "■■■ FaxCrier 0.55Pß\n"
    "■■■ DOS 5.0 + \n"
    "\n";

const std::string kUsage =
    "■ FAXCRIER <Path to ZFAX.CFG> [-A<Aka>|-H|-L|-N[<Path>]|-IM|-?]\n"
    "\n"
    "■ -A<Aka>     Netmail AKA (From/To)²\n"
    "■ -H          Show FAX in the Inbound History\n"
    "■ -L          Show FAX in the LastCaller History\n"
    "■ -N[<Path>]  Create NetMail (in <Path>)²\n"
    "■ -IM         Forces InterMail\n"
    "\n"
    "■ ²Use if you have no FrontDoor / InterMail\n"
    "\n";

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
};

TEST(DriverUsage, NoParameterOrAQuestionMarkShowsTheUsageAndExitsWith1) {
  const UsageCase cases[] = {
      {"no parameter", {}},
      {"-?", {"-?"}},
      {"/? after the directory", {"D:\\ZFAX", "/?"}},
      {"-? among switches", {"D:\\ZFAX", "-H", "-?", "-N"}},
  };
  for (const auto& c : cases) {
    testing::RunOptions options;
    options.args = c.args;
    testing::RunResult result = testing::RunProgram(options);
    EXPECT_EQ(result.exit_code, 1) << c.name;
    EXPECT_EQ(result.out, kBanner + kUsage) << c.name;
  }
}

TEST(DriverUsage, TheBannerNamesTheHostAsPlainDos5) {
  testing::RunResult result = testing::RunProgram({});
  ASSERT_GT(result.out.size(), kBanner.size());
  EXPECT_EQ(result.out.substr(0, kBanner.size()), kBanner);
}

}  // namespace
}  // namespace fc
