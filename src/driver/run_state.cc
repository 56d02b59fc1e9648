#include "driver/run_state.h"

#include "driver/switches.h"

namespace fc {

RunState::RunState(Platform platform)
    : os(platform), params(SplitCommandTail(platform.sys.CommandTail())), switches(ParseSwitches(params)) {}

}  // namespace fc
