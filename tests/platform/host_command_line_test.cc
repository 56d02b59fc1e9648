// The Linux program's own options, wherever they stand and in any case,
// taken out before the parameters are counted; a near miss refuses the
// run; everything else is the DOS program's.
#include "platform/host/command_line.h"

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
      {{"--help"}, Request::kHelp, false, {}},
      {{"--version"}, Request::kVersion, false, {}},
      {{"--help", "D:\\ZFAX"}, Request::kHelp, false, {"D:\\ZFAX"}},
      // Wherever they stand and in any case; the first of the two answers.
      {{"D:\\ZFAX", "--help"}, Request::kHelp, false, {"D:\\ZFAX"}},
      {{"--HELP"}, Request::kHelp, false, {}},
      {{"--Version", "--help"}, Request::kVersion, false, {}},
      {{"-?"}, Request::kRun, false, {"-?"}},
      {{"/?"}, Request::kRun, false, {"/?"}},
      // --dry-run goes wherever it stands, so the switch rule sees the rest
      // as without it; a --dry-run left in would run and write.
      {{"--dry-run", "D:\\ZFAX", "-H", "-L", "-N"}, Request::kRun, true, {"D:\\ZFAX", "-H", "-L", "-N"}},
      {{"D:\\ZFAX", "-N", "--dry-run"}, Request::kRun, true, {"D:\\ZFAX", "-N"}},
      {{"D:\\ZFAX", "-N", "--DRY-RUN"}, Request::kRun, true, {"D:\\ZFAX", "-N"}},
      {{"--dry-run", "--help"}, Request::kHelp, true, {}},
      {{"--dry-run"}, Request::kRun, true, {}},
      {{"--check", "D:\\ZFAX", "-H"}, Request::kRun, true, {"D:\\ZFAX", "-H"}},
      // A near miss refuses the run, before all else.
      {{"D:\\ZFAX", "--dry-run=yes"}, Request::kRefuse, false, {"D:\\ZFAX"}},
      {{"--helpme"}, Request::kRefuse, false, {}},
      {{"--help", "--dryrun"}, Request::kRefuse, false, {}},
      {{"D:\\ZFAX", "-H", "-dry-run"}, Request::kRefuse, false, {"D:\\ZFAX", "-H"}},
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
