// FAXCRIER.EXE's entry: the program of both targets. The Linux program's
// entry, linux_program/main.cc, adds the answers to its own options.
#include "driver/main_flow.h"
#include "driver/run_state.h"
#include "platform/program_platform.h"

int main(int argc, char** argv) {
  auto program = fc::StartProgram(argc, argv);
  fc::RunState state(program->platform());
  return fc::RunFaxCrier(state);
}
