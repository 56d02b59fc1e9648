#include "driver/switches.h"

#include "driver/text.h"

namespace fc {
namespace {

// The length of the form of `spec` that the upper-cased parameter begins
// with; 0 for none.
size_t MatchedLength(const SwitchSpec& spec, const Text& upper_param) {
  if (upper_param.starts_with(spec.name)) return spec.name.size();
  if (spec.slash_form && upper_param.starts_with('/') && upper_param.substr(1).starts_with(spec.name.substr(1)))
    return spec.name.size();
  return 0;
}

// The entry of the table; the table's size for a name it lacks.
size_t IndexOf(std::string_view upper_switch) {
  size_t i = 0;
  while (i < kSwitchTable.size() && kSwitchTable[i].name != upper_switch) ++i;
  return i;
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

Switches ParseSwitches(const std::vector<Text>& params) {
  Switches found;
  for (const Text& param : params) {
    Text upper = UpperText(param);
    for (size_t i = 0; i < kSwitchTable.size(); ++i) {
      size_t length = MatchedLength(kSwitchTable[i], upper);
      if (length == 0 || found.present[i]) continue;
      found.present[i] = true;
      if (kSwitchTable[i].takes_value) found.value[i] = param.substr(length);
    }
  }
  return found;
}

bool SwitchPresent(const Switches& switches, Switch s) { return switches.present[static_cast<size_t>(s)]; }

Text SwitchValue(const Switches& switches, Switch s) { return switches.value[static_cast<size_t>(s)]; }

bool SwitchPresent(const Switches& switches, std::string_view upper_switch) {
  size_t i = IndexOf(upper_switch);
  return i < kSwitchTable.size() && switches.present[i];
}

Text SwitchValue(const Switches& switches, std::string_view upper_switch) {
  size_t i = IndexOf(upper_switch);
  return i < kSwitchTable.size() ? switches.value[i] : Text();
}

}  // namespace fc
