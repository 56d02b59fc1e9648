// What the real program's console writes into a pipe.
#include <gtest/gtest.h>

#include "testing/run_binary.h"

namespace fc {
namespace {

TEST(PlatformConsole, WritesUtf8WithoutEscapeSequencesIntoAPipe) {
  testing::RunOptions options;
  options.env = {{"TERM", "xterm"}};
  testing::RunResult result = testing::RunProgram(options);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out.rfind("■■■ FaxCrier 0.55Pß\n■■■ DOS 5.0 + \n", 0), 0u) << result.out;
  EXPECT_NE(result.out.find("(in <Path>)²\n"), std::string::npos);
  EXPECT_EQ(result.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(result.out.find('\r'), std::string::npos);
}

TEST(PlatformConsole, WritesTheCodePageBytesUnchangedInCp437Mode) {
  testing::RunOptions options;
  options.env = {{"FAXCRIER_CONSOLE", "cp437"}};
  testing::RunResult result = testing::RunProgram(options);
  EXPECT_EQ(result.out.rfind("\xFE\xFE\xFE FaxCrier 0.55P\xE1\n", 0), 0u) << result.out;
}

}  // namespace
}  // namespace fc
