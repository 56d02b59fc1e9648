#include "linux_program/linux_program.h"

#include "driver/main_flow.h"
#include "linux_program/program_requests.h"

namespace fc {

int RunLinuxProgram(RunState& state) {
  static constexpr OwnRequests kOwn{AnswerRequest, ShowDryRunSummary};
  return RunFaxCrier(state, &kOwn);
}

}  // namespace fc
