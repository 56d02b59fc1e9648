// Start-up cost: the program does not load the C++ run time as a shared
// library, which alone would double the time of the shortest run (the
// usage text) against a process that does nothing.
#include <gtest/gtest.h>

#include "testing/run_binary.h"

namespace fc::testing {
namespace {

TEST(StressStartup, TheProgramDoesNotLoadTheSharedCxxRunTime) {
  RunOptions options;
  options.env["LD_TRACE_LOADED_OBJECTS"] = "1";  // the loader lists what it would load
  RunResult libraries = RunProgram(options);
  ASSERT_EQ(libraries.exit_code, 0);
  if (libraries.out.find("libasan") != std::string::npos) GTEST_SKIP() << "sanitizer builds keep it shared";
  EXPECT_EQ(libraries.out.find("libstdc++"), std::string::npos) << libraries.out;
  EXPECT_EQ(libraries.out.find("libgcc_s"), std::string::npos) << libraries.out;
}

}  // namespace
}  // namespace fc::testing
