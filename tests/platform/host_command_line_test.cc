// The Linux program's own options: --help and --version only as the whole
// first parameter, --dry-run wherever it stands and taken out before the
// parameters are counted; everything else is the DOS program's.
#include "platform/host_command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace fc {
namespace {

using Request = RunOptions::Request;

HostCommandLine Parse(std::vector<std::string> args) {
  std::vector<char*> argv{const_cast<char*>("faxcrier")};
  for (std::string& a : args) argv.push_back(a.data());
  return ParseHostCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(HostCommandLine, TakesOutOnlyTheLinuxProgramsOwnOptions) {
  struct Case {
    std::vector<std::string> args;
    Request request;
    bool dry_run;
    std::vector<std::string> params;
  };
  const Case cases[] = {
      {{}, Request::kRun, false, {}},
      {{"D:\\ZFAX", "-H", "-L", "-N"}, Request::kRun, false, {"D:\\ZFAX", "-H", "-L", "-N"}},
      {{"--help"}, Request::kHelp, false, {"--help"}},
      {{"--version"}, Request::kVersion, false, {"--version"}},
      {{"--help", "D:\\ZFAX"}, Request::kHelp, false, {"--help", "D:\\ZFAX"}},
      // Not the whole first parameter: the DOS program's, as it always was.
      {{"D:\\ZFAX", "--help"}, Request::kRun, false, {"D:\\ZFAX", "--help"}},
      {{"--HELP"}, Request::kRun, false, {"--HELP"}},
      {{"--helpme"}, Request::kRun, false, {"--helpme"}},
      {{"-?"}, Request::kRun, false, {"-?"}},
      {{"/?"}, Request::kRun, false, {"/?"}},
      // --dry-run goes wherever it stands, so the switch rule sees the rest
      // as without it; a --dry-run left in would run and write.
      {{"--dry-run", "D:\\ZFAX", "-H", "-L", "-N"}, Request::kRun, true, {"D:\\ZFAX", "-H", "-L", "-N"}},
      {{"D:\\ZFAX", "-N", "--dry-run"}, Request::kRun, true, {"D:\\ZFAX", "-N"}},
      {{"--dry-run", "--help"}, Request::kRun, true, {"--help"}},
      {{"--dry-run"}, Request::kRun, true, {}},
      {{"D:\\ZFAX", "--dry-run=yes"}, Request::kRun, false, {"D:\\ZFAX", "--dry-run=yes"}},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const auto& a : c.args) trace += a + " ";
    SCOPED_TRACE(trace);
    HostCommandLine line = Parse(c.args);
    EXPECT_EQ(line.request, c.request);
    EXPECT_EQ(line.dry_run, c.dry_run);
    EXPECT_EQ(line.params, c.params);
  }
}

}  // namespace
}  // namespace fc
