// A fault of the program ends its run in every way to protected mode as a
// run-time error: the exit procedures run, the error's line is written,
// the errorlevel is the error's number, every byte of memory the run took
// is given back, and DOS goes on with the batch file. FAULTCRI.EXE
// (FAXCRIER.EXE's start-up and platform with an entry of the tests' own,
// tests/dos/fault_cri) makes each fault inside a run.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>

#include "dos_engines.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

using testing::Engine;
using testing::Rig;
using testing::Way;

std::string FaultCriExe() {
  return std::filesystem::path(testing::kDosExe).parent_path().string() + "/FAULTCRI.EXE";
}

// What each engine shows of each fault on each way. Real mode has no
// paging and no limits, and DOSBox checks no segment's limit: a write far
// out faults only where a page is missing (VCPI, the DPMI host over
// VCPI); the tests' DPMI host on FreeDOS lets it through too. DOSBox emulates no double fault: it ends itself where the CPU
// would switch to the program's double-fault task (a stack pointer in no
// page under VCPI, a handler that cannot be entered), so those are seen on
// FreeDOS, on qemu's CPU.
enum class There { kFaults, kNoFault, kNotRun };

struct Fault {
  const char* kind;
  int error;  // the run-time error and errorlevel
  // DOSBox's real mode, VCPI and DPMI host on real mode; FreeDOS's real
  // mode and DPMI host. DOSBox's DPMI host over VCPI shows every fault.
  There real = There::kFaults, vcpi = There::kFaults, dpmi = There::kFaults;
  There freedos_real = There::kFaults, freedos_dpmi = There::kFaults;
};

const Fault kFaults[] = {
    {"DIVIDE", 200},
    {"UD2", 216},
    {"SELECTOR", 216},
    {"NULLCALL", 216},
    {"FAR", 216, There::kNoFault, There::kFaults, There::kNoFault, There::kNoFault, There::kNoFault},
    {"WILDSTACK", 216},
    {"NOSTACK", 216, There::kFaults, There::kNotRun},
    {"DOUBLE", 216, There::kNotRun, There::kNotRun},
    {"STACK", 202},
    {"HEAP", 204},
    {"EXHAUST", 203},
};

There Where(const Fault& fault, const Rig& rig) {
  if (rig.engine == Engine::kFreedos) return rig.way == Way::kReal ? fault.freedos_real : fault.freedos_dpmi;
  if (rig.way == Way::kReal) return fault.real;
  if (rig.way == Way::kVcpi) return fault.vcpi;
  if (rig.way == Way::kDpmi) return fault.dpmi;
  return There::kFaults;
}

void PrintTo(const Fault& fault, std::ostream* os) { *os << fault.kind; }

class DosFaults : public ::testing::TestWithParam<std::tuple<Rig, Fault>> {};

TEST_P(DosFaults, EndTheRunAsARunTimeErrorAfterTheExitProceduresAndDosGoesOn) {
  const auto [way, fault] = GetParam();
  SKIP_WITHOUT_RIG(way);
  if (Where(fault, way) == There::kNotRun) GTEST_SKIP() << "DOSBox cannot show this fault on this way";  // see There
  ASSERT_TRUE(testing::HostFileExists(FaultCriExe())) << FaultCriExe() << " is not built";
  testing::TempDir root;
  testing::DosRun run;
  run.root = root.path();
  run.exe = FaultCriExe();
  run.args = {fault.kind};
  run.way = way.way;
  run.engine = way.engine;
  // The free memory of DOS, the XMS host, the VCPI server and the DPMI
  // host before and after: the end of a fault gives back all the run took.
  run.tools["MEMPROBE.COM"] = testing::ReadHostFile(testing::DosToolPath("MEMPROBE.COM"));
  run.batch_before = {"E:\\MEMPROBE.COM > E:\\BEFORE.TXT"};
  run.batch_after = {"ECHO DOS goes on > E:\\SCREEN.TXT", "E:\\MEMPROBE.COM > E:\\AFTER.TXT"};
  testing::DosResult r = testing::RunDos(run);
  ASSERT_EQ(r.files["BEFORE.TXT"].rfind("DOS ", 0), 0u) << r.log;
  EXPECT_EQ(r.files["AFTER.TXT"], r.files["BEFORE.TXT"]);
  if (Where(fault, way) == There::kNoFault) {
    EXPECT_EQ(r.out, "no fault\r\nexit procedure ran\r\n") << r.log;
    EXPECT_EQ(r.errorlevel, 0);
  } else {
    EXPECT_EQ(testing::WithoutErrorAddress(r.out),
              "exit procedure ran\r\nRuntime error " + std::to_string(fault.error) + " at SSSS:OOOO.\r\n")
        << r.out << r.log;
    EXPECT_EQ(r.errorlevel, fault.error);
    // A heap that gives out names the code that asked for the memory.
    if (fault.error == 203) {
      EXPECT_EQ(r.out.find(" at 0000:0000."), std::string::npos) << r.out;
    }
  }
  // FreeCOM's ECHO keeps the blank before the redirection, DOSBox's not.
  EXPECT_EQ(r.batch_out.substr(0, 11), "DOS goes on") << r.batch_out;
  std::printf("%s on %s: %s", fault.kind, testing::RigName(way).c_str(), r.out.c_str());
}

INSTANTIATE_TEST_SUITE_P(Ways, DosFaults,
                         ::testing::Combine(::testing::ValuesIn(testing::kEveryRig), ::testing::ValuesIn(kFaults)),
                         [](const ::testing::TestParamInfo<DosFaults::ParamType>& info) {
                           return testing::RigName(std::get<0>(info.param)) + "_" +
                                  std::get<1>(info.param).kind;
                         });

}  // namespace
}  // namespace fc
