#include "netmail/message_numbering.h"

#include "driver/numbers.h"
#include "driver/run_state.h"
#include "driver/text.h"

namespace fc {

int16_t MessageNumberOfName(RunState& state, const Text& name) {
  Text stem = name.substr(0, name.find('.'));
  auto value = ParseInteger(stem);
  if (!value) {
    state.os.console.WriteLine("Bad Msg-Filename " + stem);
    return 0;
  }
  return static_cast<int16_t>(static_cast<uint16_t>(*value));  // the low 16 bits, signed
}

// Hidden and system files are not messages the mailer sees, so the search
// takes plain files only. A folder can hold thousands of messages: each
// entry is looked at as the search returns it.
int16_t HighestMessageNumber(RunState& state, const Text& folder) {
  Text pattern = folder;
  AppendCharIfMissing(pattern, '\\');
  pattern += "*.MSG";
  auto search = state.os.fs.Search(pattern, dos::kAttrArchive);
  int16_t highest = 0;
  DirEntry entry;
  while (search->Next(&entry) == dos::kOk) {
    int16_t number = MessageNumberOfName(state, entry.name);
    if (number > highest) highest = number;
  }
  return highest == 0 ? int16_t{1} : highest;
}

}  // namespace fc
