#include "driver/switches.h"

#include "driver/run_state.h"
#include "driver/text.h"

namespace fc {
namespace {

// The number (0-based) of the first parameter that begins with the switch.
int FindSwitch(const RunState& state, std::string_view upper_switch) {
  for (size_t i = 0; i < state.params.size(); ++i)
    if (UpperText(state.params[i]).starts_with(upper_switch)) return static_cast<int>(i);
  return -1;
}

}  // namespace

std::vector<Text> SplitCommandTail(const Text& tail) {
  std::vector<Text> words;
  Text cur;
  for (char c : tail) {
    if (static_cast<unsigned char>(c) <= 0x20) {
      if (!cur.empty()) words.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) words.push_back(cur);
  return words;
}

bool SwitchPresent(const RunState& state, std::string_view upper_switch) {
  return FindSwitch(state, upper_switch) >= 0;
}

Text SwitchValue(const RunState& state, std::string_view upper_switch) {
  int i = FindSwitch(state, upper_switch);
  if (i < 0) return Text();
  return state.params[static_cast<size_t>(i)].substr(upper_switch.size());
}

}  // namespace fc
