// make_sample <dir>: writes the standard sample system into <dir> and
// prints the FAXCRIER_DRIVES value that maps its drives.
#include <cstdio>
#include <exception>

#include "sample_system.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample <dir>\n");
    return 2;
  }
  try {
    std::printf("%s\n", fc::samples::StandardSampleSystem().WriteToHost(argv[1]).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_sample: %s\n", e.what());
    return 1;
  }
  return 0;
}
