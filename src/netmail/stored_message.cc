#include "netmail/stored_message.h"

#include "driver/run_state.h"

namespace fc {

void RegisterMessageWriterExit(RunState& state) {
  state.exit_chain.Register([&state] { state.message_work_buffer.clear(); });
}

}  // namespace fc
