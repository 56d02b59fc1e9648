#include "driver/main_flow.h"
#include "driver/run_state.h"
#include "platform/host_platform.h"

int main(int argc, char** argv) {
  auto host = fc::MakeHostPlatform(argc, argv);
  fc::RunState state(host->platform());
  return fc::RunFaxCrier(state);
}
