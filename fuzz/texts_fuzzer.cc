// libFuzzer entry point: see FuzzTexts in fuzz_targets.h.
#include <cstdio>
#include <cstdlib>

#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string problem = fc::fuzzing::FuzzTexts(data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "texts: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
