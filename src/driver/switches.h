// The command line: parameters and the switch rule, applied once.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/dos_terms.h"

namespace fc {

// The words of a command tail, split at runs of bytes up to 0x20; no quoting.
std::vector<Text> SplitCommandTail(const Text& tail);

// The program's switches, the one table the command line is read with.
struct SwitchSpec {
  std::string_view name;  // upper case: "-H"
  bool slash_form;        // "/H" counts as "-H"
  bool takes_value;       // the rest of the parameter is its value: -N<Path>
};

inline constexpr std::array<SwitchSpec, 7> kSwitchTable{{
    {"-?", true, false},
    {"-A", false, true},
    {"-DEBUG", false, false},
    {"-H", true, false},
    {"-IM", false, false},
    {"-L", true, false},
    {"-N", false, true},
}};

// Each switch of the table by its place in it: the program names a switch
// by its constant, never by its text, so a misspelt one cannot compile.
enum class Switch : size_t { kHelp, kAka, kDebug, kHistory, kInterMail, kLastCaller, kNetmail };

inline constexpr const SwitchSpec& SpecOf(Switch s) { return kSwitchTable[static_cast<size_t>(s)]; }
static_assert(SpecOf(Switch::kHelp).name == "-?" && SpecOf(Switch::kAka).name == "-A" &&
              SpecOf(Switch::kDebug).name == "-DEBUG" && SpecOf(Switch::kHistory).name == "-H" &&
              SpecOf(Switch::kInterMail).name == "-IM" && SpecOf(Switch::kLastCaller).name == "-L" &&
              SpecOf(Switch::kNetmail).name == "-N");

// The switches of one command line, each found once by the switch rule: a
// switch is present when some parameter, parameter 1 included, begins with
// it (or with its slash form) after upper-casing: -h, -H1 and -Hxyz all
// count as -H. The lowest-numbered match wins; a switch that takes a value
// keeps the rest of that parameter as typed (-Nc:\net gives c:\net).
struct Switches {
  std::array<bool, kSwitchTable.size()> present{};
  std::array<Text, kSwitchTable.size()> value{};
};

Switches ParseSwitches(const std::vector<Text>& params);

// Whether the switch is present.
bool SwitchPresent(const Switches& switches, Switch s);

// Its value (a switch that takes one); empty when it is not present.
Text SwitchValue(const Switches& switches, Switch s);

// The same by the switch's text as the table has it ("-H"), for what
// reads switches from outside the program (the table's own tests): a
// text the table lacks is never present.
bool SwitchPresent(const Switches& switches, std::string_view upper_switch);
Text SwitchValue(const Switches& switches, std::string_view upper_switch);

}  // namespace fc
