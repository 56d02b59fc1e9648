// The libFuzzer entry point of every target: the build compiles this file
// once per target with FAXCRIER_FUZZ_TARGET naming it (see fuzz_targets.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_targets.h"

namespace {

const fc::fuzzing::Target& ThisTarget() {
  for (const auto& target : fc::fuzzing::kTargets)
    if (std::strcmp(target.name, FAXCRIER_FUZZ_TARGET) == 0) return target;
  std::fprintf(stderr, "no fuzz target named %s\n", FAXCRIER_FUZZ_TARGET);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fc::fuzzing::Target& target = ThisTarget();
  std::string problem = target.body(data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s: %s\n", target.name, problem.c_str());
    std::abort();
  }
  return 0;
}
