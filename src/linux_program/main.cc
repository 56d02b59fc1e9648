// The Linux program's entry. FAXCRIER.EXE's is driver/main.cc, the same
// program without the Linux program's own options.
#include "driver/run_state.h"
#include "linux_program/linux_program.h"
#include "platform/program_platform.h"

int main(int argc, char** argv) {
  auto program = fc::StartProgram(argc, argv);
  fc::RunState state(program->platform());
  return fc::RunLinuxProgram(state);
}
