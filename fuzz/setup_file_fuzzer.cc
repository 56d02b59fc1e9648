// libFuzzer entry point: see FuzzSetupFile in fuzz_targets.h.
#include <cstdio>
#include <cstdlib>

#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string problem = fc::fuzzing::FuzzSetupFile(data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "setup_file: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
