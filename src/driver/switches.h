// The command line: parameters and the switch rule.
#pragma once

#include <vector>

#include "platform/dos.h"

namespace fc {

struct RunState;

// The words of a command tail, split at runs of bytes up to 0x20; no quoting.
std::vector<Text> SplitCommandTail(const Text& tail);

// A switch (given in upper case, e.g. "-H") is present when some parameter,
// parameter 1 included, begins with it after upper-casing: -h, -H1 and
// -Hxyz all count as -H. The lowest-numbered match wins.
bool SwitchPresent(const RunState& state, std::string_view upper_switch);

// The rest of the first matching parameter after the switch's characters,
// as typed (-Nc:\net gives c:\net); empty when nothing matches.
Text SwitchValue(const RunState& state, std::string_view upper_switch);

}  // namespace fc
