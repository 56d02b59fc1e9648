// The tests' own DPMI host (tests/dos/peers), on the raw switch and over
// VCPI: what a client meets when it tries the host's edges, which the
// program itself never reaches. HOSTCHK.COM tries one thing per run and
// says by its errorlevel what it saw.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dosbox_run.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

using testing::Way;

struct HostCase {
  const char* letter;
  const char* what;
  int errorlevel;
};

const HostCase kHostCases[] = {
    {"E", "a GP fault reaches the client's handler, which resumes it elsewhere", 85},
    {"U", "a GP fault the client leaves to the host ends it with the host's errorlevel", 240},
    {"R", "five bad calls, each refused with DPMI's error", 0},
    {"M", "linear and DOS memory given, kept across a resize and given back whole", 0},
    {"X", "the end through 0300h's INT 21h AH=4Ch keeps the client's code", 42},
};

class DosDpmiHost : public ::testing::TestWithParam<Way> {};

// All cases in one session: each case's errorlevel, the host's account of
// exactly the five refusals of case R, and DOS's, the VCPI server's and
// the host's free memory the same after the session as before it.
TEST_P(DosDpmiHost, ClientsMeetTheDpmiRulesAtTheEdgesAndLeaveNothingBehind) {
  const Way way = GetParam();
  SKIP_WITHOUT_DOSBOX_FOR(way);
  const std::string tools = testing::OwnPeersDir();
  ASSERT_TRUE(testing::HostFileExists(tools + "/HOSTCHK.COM")) << "HOSTCHK.COM is not built";
  std::vector<std::string> batch = {"@ECHO OFF", "E:\\MEMPROBE.COM > E:\\BEFORE.TXT"};
  for (const HostCase& c : kHostCases) {
    batch.push_back(std::string("E:\\HOSTCHK.COM ") + c.letter);
    batch.push_back("IF ERRORLEVEL " + std::to_string(c.errorlevel) + " IF NOT ERRORLEVEL " +
                    std::to_string(c.errorlevel + 1) + " ECHO " + c.letter + " >> E:\\ENDS.TXT");
  }
  batch.push_back("E:\\MEMPROBE.COM > E:\\AFTER.TXT");
  testing::TempDir dir;
  testing::DosRun run;
  run.root = dir.path();
  run.way = way;
  run.cycles = "max";
  run.own_batch = batch;
  run.refusals_expected = true;
  run.tools["HOSTCHK.COM"] = testing::ReadHostFile(tools + "/HOSTCHK.COM");
  run.tools["MEMPROBE.COM"] = testing::ReadHostFile(tools + "/MEMPROBE.COM");
  testing::DosResult r = testing::RunInDosbox(run);

  // One line per case that ended as expected (DOSBox's ECHO drops the
  // blank before the redirection).
  const std::string ends = "\n" + r.files["ENDS.TXT"];
  for (const HostCase& c : kHostCases)
    EXPECT_NE(ends.find(std::string("\n") + c.letter + "\r\n"), std::string::npos)
        << c.letter << ": " << c.what << " (ended otherwise; ends seen: " << ends << ")";
  EXPECT_EQ(r.host,
            "DPMIHOST: 7 clients, 5 refused 0306h/8001h 0001h/8022h 0009h/8021h 0008h/8021h 0502h/8023h\r\n");
  const std::string before = r.files["BEFORE.TXT"];
  ASSERT_EQ(before.rfind("DOS ", 0), 0u) << r.log;
  EXPECT_EQ(r.files["AFTER.TXT"], before);
  EXPECT_EQ(before.find("DPMI 00000000"), std::string::npos) << before;
}

INSTANTIATE_TEST_SUITE_P(Ways, DosDpmiHost, ::testing::Values(Way::kDpmi, Way::kDpmiOverVcpi),
                         [](const ::testing::TestParamInfo<Way>& info) { return testing::WayName(info.param); });

}  // namespace
}  // namespace fc
