#include "driver/main_flow.h"
#include "driver/run_state.h"
#include "platform/program_platform.h"

int main(int argc, char** argv) {
  auto program = fc::StartProgram(argc, argv);
  fc::RunState state(program->platform());
  return fc::RunFaxCrier(state);
}
