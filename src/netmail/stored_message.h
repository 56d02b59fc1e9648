// The stored-message (*.MSG) writer.
#pragma once

namespace fc {

struct RunState;

// Start-up: registers the writer's exit procedure, which releases its work
// buffer at the end of the run.
void RegisterMessageWriterExit(RunState& state);

}  // namespace fc
