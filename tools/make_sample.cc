// make_sample <dir>: writes the standard sample system into <dir> and
// prints the FAXCRIER_DRIVES value that maps its drives.
#include <cstdio>
#include <cstring>
#include <exception>

#include "sample_system.h"

namespace {

constexpr const char* kUsage =
    "usage: make_sample <dir>\n"
    "\n"
    "Writes the sample DOS system of `make demo` and the tests into <dir>:\n"
    "  <dir>/d/ZFAX  ZFAX 3.10 (ZFAX.CFG, ZFAXIN.LOG with three faxes, the\n"
    "                newest FAX00012.FAX, INFAX\\ with the fax files, TEMP\\)\n"
    "  <dir>/c/FD    FrontDoor (SETUP.FD for 2:2448/100, sysop Joe Sysop,\n"
    "                INBOUND.HIS, LASTCALL.FD, NETMAIL\\ with three messages)\n"
    "and prints the drive map for FaxCrier, C=<dir>/c;D=<dir>/d:\n"
    "\n"
    "  export FAXCRIER_DRIVES=$(make_sample /tmp/fido)\n"
    "  cd /tmp/fido/c && FD='C:\\FD' faxcrier 'D:\\ZFAX' -H -L -N\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // A directory named like an option is far more likely a mistyped option.
  if (argc != 2 || argv[1][0] == '-') {
    std::fputs(kUsage, stderr);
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
